#pragma once
// The first page: the licence text, accepted once per run.

#include "app/gui/Uframebase.h"

class QCheckBox;
class QGroupBox;
class QTextEdit;
class TImage;
class TTrifaceBtn;

class TFrameLicense : public TFrameBase
{
    Q_OBJECT

public:
    explicit TFrameLicense(QWidget* parent = nullptr);

    TImage* ImgBG;
    QGroupBox* GBoxLicense;
    QTextEdit* REdtLicense;
    QCheckBox* ChkAccept;
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;

    void InitPage() override;
    bool CanEnterPage(TFrameBase* from, int direction, LPARAM param) override;
    void PageShown(TFrameBase* from, int direction, LPARAM param) override;
    bool CanLeavePage(TFrameBase* to, int direction, LPARAM param) override;

    // Shows a licence file: rich text (RTF or HTML) as formatted text, anything else as plain text.
    static void LoadLicenseFile(QTextEdit* edit, const QString& path);
    // The readable text of an RTF document as HTML: paragraphs, bold, italic and underline kept,
    // everything else (fonts, colours, pictures) dropped.
    static QString RtfToHtml(const QByteArray& rtf);

private:
    void ChkAcceptClick();
};
