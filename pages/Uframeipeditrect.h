#pragma once
// An IPv4 address typed as four decimal boxes. Each box holds at most three digits worth at most
// 255; the focus moves on after a third digit or a "." and back with Backspace in an empty box, the
// way a user typing an address expects. The page exchanges the address as dotted text.

#include <QFrame>
#include <QList>
#include <QString>

class QEvent;
class TCenterEdit;
class TImage;

class TFrameIPEditRect : public QFrame
{
    Q_OBJECT

public:
    explicit TFrameIPEditRect(QWidget* parent = nullptr);

    TImage* ImgEnableBG = nullptr;
    TImage* ImgDisableBG = nullptr;

    // Splits the text at each "." into the four boxes; missing parts empty their boxes.
    void SetAddress(const QString& text);
    // The four octets joined by "." (an empty box counts as 0), or empty text when all are empty.
    QString GetAddress() const;
    // The text of box 1 to 4 exactly as typed; empty text for any other index.
    QString GetOctet(int index) const;
    // Shows the enabled or the disabled look, then enables or disables the control.
    void SetEnabled(bool enabled);

    // The boxes, leftmost first.
    QList<TCenterEdit*> Boxes() const { return m_boxes; }

    // Value of a box text: cut at the first non-digit, empty gives 0, 256 and more give 255.
    static int OctetValue(const QString& text);
    // A box text as the control keeps it: cut at the first non-digit, 256 and more become "255".
    static QString CleanOctet(const QString& text);

signals:
    // The keyboard focus entered the control from outside it.
    void entered();
    // The keyboard focus left the control for another control.
    void exited();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FrameExit();
    void BoxChange(TCenterEdit* box);
    bool BoxKeyDown(TCenterEdit* box, int key, Qt::KeyboardModifiers modifiers);
    bool BoxKeyPress(TCenterEdit* box, const QString& text, int key);
    TCenterEdit* Neighbour(TCenterEdit* box, int step) const;
    void FocusFocusChanged(QWidget* old, QWidget* now);
    bool Contains(const QWidget* widget) const;

    QList<TCenterEdit*> m_boxes;
};
