/*
 * Shows the settings about to be applied, taken from GlobalVar.NewIPConfig and
 * GlobalVar.NewWlConfig, as caption and value label pairs that FillLabels fills each time the page
 * is entered by Next. SettingsSheet reads the labels back, so the text file and the printout carry
 * what the page shows, with the whole SSID instead of the shortened label text. WifiPayload builds
 * the QR content straight from NewWlConfig and feeds both the printed code and the PNG file. Next
 * runs m_change, whose callback sends the wireless settings through FormUDP, and AppMessage hands
 * every engine message to that same object.
 */
#include "pages/Uframewlprofconfirm.h"

#include "app/core/Udebug.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Uutility.h"
#include "app/core/Uwaits.h"
#include "app/core/Uwifipayload.h"
#include "app/gui/Udialogs.h"
#include "app/gui/Uqrcode.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"
#include "pages/Upagekit.h"
#include "protocol/Uformudp.h"

#include <QFontMetrics>
#include <QImage>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPrinter>
#include <QSaveFile>

#include <algorithm>

namespace {

// Left edges of the two columns: captions run from 64 to 185 (121 wide), so values start a little
// to the right at 192.
constexpr int kCaptionX = 64;
constexpr int kValueX = 192;

// A bold 11-pixel Tahoma section heading, 409 wide from x 32, so it starts left of the caption
// column it heads.
QLabel* Heading(QWidget* parent, const char* name, const QString& text, int top)
{
    QLabel* label = CreateLabel(parent, name, text, QRect(32, top, 409, 13));
    QFont bold(QStringLiteral("Tahoma"));
    bold.setPixelSize(11);
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

// A caption in the left column; its text may be empty, as the key rows are until FillLabels sets
// them.
QLabel* Caption(QWidget* parent, const char* name, const QString& text, int top)
{
    return CreateLabel(parent, name, text, QRect(kCaptionX, top, 121, 13));
}

// A grey value label in the right column, 329 wide; FillLabels sets its text.
QLabel* Value(QWidget* parent, const char* name, int top)
{
    QLabel* label = CreateLabel(parent, name, QString(), QRect(kValueX, top, 329, 13));
    QFont font(QStringLiteral("Tahoma"));
    font.setPixelSize(11);
    label->setFont(font);
    QPalette grey = label->palette();
    grey.setColor(QPalette::WindowText, QColor(79, 79, 79));
    label->setPalette(grey);
    // Keys and names are shown as they are: "&" is no shortcut marker and nothing is rich text.
    label->setTextFormat(Qt::PlainText);
    return label;
}

// Picks the text at position value, so the stored number is used as a list index; out of range,
// negative included, yields an empty string and the row shows a blank value. Example: 1 with
// {WEP64, WEP128} gives the WEP128 text, 2 gives an empty one.
QString Choice(int value, std::initializer_list<QString> texts)
{
    if (value < 0 || value >= int(texts.size()))
        return QString();
    return *(texts.begin() + value);
}

} // namespace

TFrameWlProfConfirm::TFrameWlProfConfirm(QWidget* parent)
    : TFrameBase(parent)
    , m_change(REQ_WL_SETTING, [] {
        if (FormUDP)
            FormUDP->SendWlSetting(WAIT_SET_WIRELESS);
    })
{
    ImgBG = CreatePageBackground(this);
    GBoxConfirm = CreatePageGroup(this, "GBoxConfirm", QStringLiteral("Confirm New Settings"));
    QWidget* group = GBoxConfirm;
    LbNetworkInfo = Heading(group, "LbNetworkInfo", QStringLiteral("Network Settings"), 32);
    LbIP = Caption(group, "LbIP", QStringLiteral("IP Address:"), 51);
    LblIP = Value(group, "LblIP", 51);
    LbMask = Caption(group, "LbMask", QStringLiteral("Subnet:"), 70);
    LblMask = Value(group, "LblMask", 70);
    LbGateway = Caption(group, "LbGateway", QStringLiteral("Gateway:"), 89);
    LblGateway = Value(group, "LblGateway", 89);
    LbWirelessInfo = Heading(group, "LbWirelessInfo", QStringLiteral("Wireless Settings"), 108);
    LbSSID = Caption(group, "LbSSID", QStringLiteral("SSID"), 127);
    LblSSID = Value(group, "LblSSID", 127);
    LbSecurity = Caption(group, "LbSecurity", QStringLiteral("Security Mode:"), 146);
    LblSecurity = Value(group, "LblSecurity", 146);
    // The three key rows start with empty captions; FillLabels gives them captions by security
    // mode, and SettingsSheet leaves out any row whose caption stays empty.
    LbInfo1 = Caption(group, "LbInfo1", QString(), 165);
    LblInfo1 = Value(group, "LblInfo1", 165);
    LbInfo2 = Caption(group, "LbInfo2", QString(), 184);
    LblInfo2 = Value(group, "LblInfo2", 184);
    LbInfo3 = Caption(group, "LbInfo3", QString(), 203);
    LblInfo3 = Value(group, "LblInfo3", 203);
    LbComfirmMsg = CreateLabel(group, "LbComfirmMsg", QStringLiteral("Save or print your configuration settings (recommended)"),
        QRect(32, 224, 305, 26));
    LbComfirmMsg->setWordWrap(true);
    LbComfirmMsg->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    BtnSave = CreatePageButton(group, "BtnSave", QStringLiteral("Save"), QRect(343, 222, 85, 21));
    BtnPrint = CreatePageButton(group, "BtnPrint", QStringLiteral("Print"), QRect(445, 222, 85, 21));
    // Sits at the top right of the group, apart from Save and Print at the bottom.
    BtnSaveQR = CreatePageButton(group, "BtnSaveQR", QStringLiteral("Save QR code"), QRect(445, 28, 85, 21));
    BtnSave->setAccessibleDescription(QStringLiteral("Saves these settings to a text file"));
    BtnPrint->setAccessibleDescription(QStringLiteral("Prints these settings"));
    BtnSaveQR->setAccessibleDescription(QStringLiteral("Saves a QR code a phone scans to join the network"));

    // The shared Exit, Back and Next buttons; only Next gets a handler here.
    const PageButtons buttons = CreatePageButtons(this, [this] { BtnNextClick(); });
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;
    connect(BtnSave, &QAbstractButton::clicked, this, &TFrameWlProfConfirm::BtnSaveClick);
    connect(BtnPrint, &QAbstractButton::clicked, this, &TFrameWlProfConfirm::BtnPrintClick);
    connect(BtnSaveQR, &QAbstractButton::clicked, this, &TFrameWlProfConfirm::BtnSaveQRClick);
}

void TFrameWlProfConfirm::InitPage()
{
    // Skins the background and all six buttons before the base setup.
    ApplyPageSkin(ImgBG, {BtnSave, BtnPrint, BtnSaveQR, BtnExit, BtnBack, BtnNext});
    TFrameBase::InitPage();
}

bool TFrameWlProfConfirm::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    // Labels are refilled only when the page is entered by Next; returning by Back keeps what they
    // showed before.
    if (direction == DIR_NEXT)
        FillLabels();
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameWlProfConfirm::FillLabels()
{
    // Cleared first so that a mode with fewer rows, such as no security, leaves nothing behind
    // from an earlier pass.
    for (QLabel* label : {LbInfo1, LblInfo1, LbInfo2, LblInfo2, LbInfo3, LblInfo3})
        label->clear();
    const IP_CONFIG& ip = GlobalVar.NewIPConfig;
    LblIP->setText(IPToText(ip.LAN_IP));
    LblMask->setText(IPToText(ip.LAN_NETMASK));
    LblGateway->setText(IPToText(ip.LAN_GATEWAY));

    const WL_CONFIG& wl = GlobalVar.NewWlConfig;
    // The whole name is kept in m_ssid; the label gets it cut with an ellipsis to fit its width.
    m_ssid = AnsiToText(RecordText(wl.WL_SSID));
    LblSSID->setText(LblSSID->fontMetrics().elidedText(m_ssid, Qt::ElideRight, LblSSID->width()));
    // Key-row captions are read from the settings under this class's name, with the English text
    // as fallback.
    const QString section = ClassName();
    auto caption = [&section](const char* key, const char* fallback) {
        return GlobalVar.ReadString(section, QString::fromLatin1(key), QString::fromLatin1(fallback));
    };
    // No security shows only the mode; WEP fills key length, authentication and key; WPA-PSK fills
    // WPA mode, cipher and key. The key is shown in full.
    switch (wl.WL_SECURITY_MODE) {
    case SECURITY_NONE:
        LblSecurity->setText(GlobalVar.SecurityNone);
        break;
    case SECURITY_WEP:
        LblSecurity->setText(GlobalVar.SecurityWEP);
        LbInfo1->setText(caption("LbWEPMode", "WEP Key Length:"));
        LblInfo1->setText(Choice(wl.WL_WEPKEY_LEN, {GlobalVar.WEP64, GlobalVar.WEP128}));
        LbInfo2->setText(caption("LbAuthen", "Authentication:"));
        LblInfo2->setText(Choice(wl.WL_AUTH_MODE, {GlobalVar.AuthenOpen, GlobalVar.AuthenShared, GlobalVar.AuthenAuto}));
        LbInfo3->setText(caption("LbKey", "Key:"));
        LblInfo3->setText(AnsiToText(RecordText(wl.WL_WEPKEY)));
        break;
    case SECURITY_WPAPSK:
        LblSecurity->setText(GlobalVar.SecurityWPAPSK);
        LbInfo1->setText(caption("LbWPAMode", "WPA Mode:"));
        LblInfo1->setText(Choice(wl.WL_WPA_MODE, {GlobalVar.WPA_WPA, GlobalVar.WPA_WPA2, GlobalVar.WPA_WPAAuto}));
        LbInfo2->setText(caption("LbCipher", "Cipher Type:"));
        LblInfo2->setText(Choice(wl.WL_WPA_CIPHER, {GlobalVar.CipherTKIP, GlobalVar.CipherAES, GlobalVar.CipherAuto}));
        LbInfo3->setText(caption("LbKey", "Key:"));
        LblInfo3->setText(AnsiToText(RecordText(wl.WL_WPA_PSK)));
        break;
    // An unknown mode leaves the mode blank, and the key rows stay cleared from the loop above.
    default:
        LblSecurity->clear();
        break;
    }
}

// Falls back to the label's text only while m_ssid is empty.
QString TFrameWlProfConfirm::SSIDText() const
{
    // The label may show the name shortened; the sheet carries it whole.
    return m_ssid.isEmpty() ? LblSSID->text() : m_ssid;
}

// Built from the labels' current texts, so it holds what the last FillLabels put there. Example:
// with no security the wireless part has two rows (SSID, mode); with WEP or WPA-PSK it has five.
TFrameWlProfConfirm::Sheet TFrameWlProfConfirm::SettingsSheet() const
{
    Sheet sheet;
    sheet.networkHeading = LbNetworkInfo->text();
    sheet.network = {{LbIP->text(), LblIP->text()}, {LbMask->text(), LblMask->text()}, {LbGateway->text(), LblGateway->text()}};
    sheet.wirelessHeading = LbWirelessInfo->text();
    sheet.wireless = {{LbSSID->text(), SSIDText()}, {LbSecurity->text(), LblSecurity->text()}};
    const QPair<QLabel*, QLabel*> rows[] = {{LbInfo1, LblInfo1}, {LbInfo2, LblInfo2}, {LbInfo3, LblInfo3}};
    for (const auto& row : rows) {
        if (!row.first->text().isEmpty())
            sheet.wireless.append({row.first->text(), row.second->text()});
    }
    return sheet;
}

QByteArray TFrameWlProfConfirm::SettingsFileText() const
{
    const Sheet sheet = SettingsSheet();
    QString text = sheet.networkHeading + QStringLiteral("\r\n");
    for (const auto& row : sheet.network)
        text += QStringLiteral("\t%1 %2\r\n").arg(row.first, row.second);
    text += sheet.wirelessHeading + QStringLiteral("\r\n");
    for (const auto& row : sheet.wireless)
        text += QStringLiteral("\t%1 %2\r\n").arg(row.first, row.second);
    return TextToAnsi(text);
}

QString TFrameWlProfConfirm::WifiPayload() const
{
    const WL_CONFIG& wl = GlobalVar.NewWlConfig;
    // The key as it goes to the device: a WEP key in the case the device stores it.
    const QByteArray key = wl.WL_SECURITY_MODE == SECURITY_WEP ? RecordText(wl.WL_WEPKEY) : RecordText(wl.WL_WPA_PSK);
    // The SSID comes from SSIDText, so the code carries the name whole even when the label
    // shortens it.
    return WifiQrPayload(wl.WL_SECURITY_MODE, SSIDText(), AnsiToText(key));
}

void TFrameWlProfConfirm::BtnSaveClick()
{
    // An empty name means the dialog was cancelled: nothing is written.
    const QString fileName = FileDialog::getSaveFileName(window(), QStringLiteral("Text File(*.txt)"), QStringLiteral("txt"));
    if (fileName.isEmpty())
        return;
    // Written beside the old file and put in its place only once complete: a save that fails
    // half-way leaves the previous file as it was.
    QSaveFile file(fileName);
    const QByteArray bytes = SettingsFileText();
    // The buffered bytes are flushed and checked before the commit: a commit alone reports success
    // even when the disk took only part of them.
    const bool saved = file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.flush()
        && file.commit();
    // The chain stops at the first failing step; the file is then never committed, so QSaveFile
    // drops its temporary copy, and the user sees the standard save error followed by the file
    // name and the reason.
    if (!saved) {
        const QString reason = file.errorString();
        LogPrintf("TFrameWlProfConfirm::BtnSaveClick() FAIL %s: %s", qPrintable(fileName), qPrintable(reason));
        const QString text = MessageText(Msg::ER_SaveFile) + QStringLiteral("\n\n%1\n%2").arg(fileName, reason);
        AppMessageBox(text, GlobalVar.MsgTitle, Msg::ER_SaveFile.style);
    }
}

void TFrameWlProfConfirm::BtnPrintClick()
{
    // High resolution makes all coordinates below printer device pixels; a cancelled dialog prints
    // nothing.
    QPrinter printer(QPrinter::HighResolution);
    if (!PrintDialog::exec(printer, window()))
        return;
    QPainter painter;
    // If the document cannot be started the failure is only logged; the user gets no message.
    if (!painter.begin(&printer)) {
        LogPrintf("TFrameWlProfConfirm::BtnPrintClick() FAIL cannot start the document");
        return;
    }
    QFont font = painter.font();
    font.setPointSize(10);
    painter.setFont(font);
    // Measured against the printer, so line heights match the device pixels the text is drawn in.
    const QFontMetrics metrics(font, &printer);
    // Margin and indents are in device pixels, so their size on paper shrinks as resolution rises:
    // 100 is about 4 mm at 600 dpi.
    const int x0 = 100;
    int y = 100;
    // drawText places text by its baseline, so the ascent is added to put the top of the line at
    // y; each call then moves y down one line height.
    auto line = [&](int x, const QString& text) {
        painter.drawText(QPoint(x, y + metrics.ascent()), text);
        y += metrics.height();
    };
    const Sheet sheet = SettingsSheet();
    line(x0, sheet.networkHeading);
    for (const auto& row : sheet.network)
        line(x0 + 100, QStringLiteral("%1 %2").arg(row.first, row.second));
    // A 100-pixel gap separates the network and wireless sections.
    y += 100;
    line(x0, sheet.wirelessHeading);
    for (const auto& row : sheet.wireless)
        line(x0 + 100, QStringLiteral("%1 %2").arg(row.first, row.second));
    // The join code below the rows, some 5 cm wide whatever the printer's resolution, so a phone
    // reads it from arm's length.
    // Drawn module by module as filled squares, so it stays sharp on any printer.
    const QImage code = QrCodeImage(WifiPayload(), 1);
    if (!code.isNull()) {
        // The module side is two inches' worth of pixels divided by the module count, at least
        // one. Example: 600 dpi and a code 29 pixels wide give 1200 / 29 = 41, so the code is 1189
        // pixels, just under two inches.
        const int module = std::max(1, printer.resolution() * 2 / code.width());
        // Placed 100 pixels below the last text row, in line with the indented rows.
        const QPoint origin(x0 + 100, y + 100);
        for (int row = 0; row < code.height(); ++row) {
            for (int column = 0; column < code.width(); ++column) {
                // Pixels of colour index 1 are filled black; every other index is left as paper.
                if (code.pixelIndex(column, row) == 1)
                    painter.fillRect(QRect(origin.x() + column * module, origin.y() + row * module, module, module), Qt::black);
            }
        }
    }
    painter.end();
}

void TFrameWlProfConfirm::BtnSaveQRClick()
{
    // Cancelling the dialog leaves without writing.
    const QString fileName = FileDialog::getSaveFileName(window(), QStringLiteral("PNG Image(*.png)"), QStringLiteral("png"));
    if (fileName.isEmpty())
        return;
    // Eight pixels a module: sharp on screen and on paper, small as a file.
    const QImage code = QrCodeImage(WifiPayload(), 8);
    QSaveFile file(fileName);
    // A null image fails before any file is opened; otherwise opening, PNG encoding, flush and
    // commit must each succeed, and the chain stops at the first that does not.
    const bool saved = !code.isNull() && file.open(QIODevice::WriteOnly) && code.save(&file, "PNG") && file.flush() && file.commit();
    if (!saved) {
        // With no image there is no file error to report, so a fixed reason is shown.
        const QString reason = code.isNull() ? QStringLiteral("no QR code for these settings") : file.errorString();
        LogPrintf("TFrameWlProfConfirm::BtnSaveQRClick() FAIL %s: %s", qPrintable(fileName), qPrintable(reason));
        const QString text = MessageText(Msg::ER_SaveFile) + QStringLiteral("\n\n%1\n%2").arg(fileName, reason);
        AppMessageBox(text, GlobalVar.MsgTitle, Msg::ER_SaveFile.style);
    }
}

void TFrameWlProfConfirm::BtnNextClick()
{
    // When the change succeeds the wizard moves on; otherwise the connection error is shown, and
    // with GlobalVar.NonWorking set the wizard moves on anyway.
    if (m_change.run(this)) {
        PostWizardCmd(WIZCMD_NEXT);
        return;
    }
    ShowMessageBox(Msg::ER_CONNECT);
    if (GlobalVar.NonWorking)
        PostWizardCmd(WIZCMD_NEXT);
}

bool TFrameWlProfConfirm::AppMessage(CAppMessage* message)
{
    // Every message goes to m_change, and its answer is returned as this page's.
    return m_change.message(*message);
}
