/*
 * Shows a licence file named by the Product/License setting and keeps the wizard on this page
 * until the accept box is ticked. CanEnterPage first decides whether the page is shown at all: a
 * SkipLicense setting, an empty name or a path that is not a file each press Next at once.
 * Otherwise LoadLicenseFile fills the read-only editor as RTF, HTML or plain text, and RtfToHtml
 * turns RTF into a small HTML subset. The accept box drives Next: PageShown and ChkAcceptClick
 * enable it from the box's state, and CanLeavePage refuses a forward move while the box is clear.
 */
#include "pages/Uframelicense.h"

#include "app/gui/Uutilitygui.h"
#include "app/core/Uglobalvar.h"
#include "controls/Uimage.h"
#include "pages/Upagekit.h"
#include "controls/Utrifacebtn.h"
#include "app/core/Uutility.h"

#include <QCheckBox>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QStringDecoder>
#include <QTextEdit>

TFrameLicense::TFrameLicense(QWidget* parent)
    : TFrameBase(parent)
{
    ImgBG = CreatePageBackground(this);
    GBoxLicense = new QGroupBox(QStringLiteral("License Agreement"), this);
    GBoxLicense->setObjectName(QStringLiteral("GBoxLicense"));
    GBoxLicense->setGeometry(24, 16, 553, 257);
    GBoxLicense->setAutoFillBackground(true);
    SetStyleSheetWhenShown(GBoxLicense, QStringLiteral("QGroupBox#GBoxLicense { background: white; }"));
    REdtLicense = new QTextEdit(GBoxLicense);
    REdtLicense->setObjectName(QStringLiteral("REdtLicense"));
    REdtLicense->setGeometry(24, 24, 513, 194);
    REdtLicense->setReadOnly(true);
    REdtLicense->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    ChkAccept = new QCheckBox(QStringLiteral("I accept the terms in the License Agreement."), GBoxLicense);
    ChkAccept->setObjectName(QStringLiteral("ChkAccept"));
    ChkAccept->setGeometry(24, 224, 513, 17);
    const PageButtons buttons = CreatePageButtons(this);
    BtnExit = buttons.BtnExit;
    BtnBack = buttons.BtnBack;
    BtnNext = buttons.BtnNext;

    // Only user clicks reach ChkAcceptClick, because QCheckBox::clicked is not emitted by
    // setChecked; the state set in CanEnterPage is applied to Next by PageShown instead.
    connect(ChkAccept, &QCheckBox::clicked, this, &TFrameLicense::ChkAcceptClick);
}

void TFrameLicense::InitPage()
{
    ApplyPageSkin(ImgBG, {BtnExit, BtnBack, BtnNext});
    TFrameBase::InitPage();
}

bool TFrameLicense::CanEnterPage(TFrameBase* from, int direction, LPARAM param)
{
    if (GlobalVar.ReadBool(QStringLiteral("Setting"), QStringLiteral("SkipLicense"), false)) {
        // Ticked first so that CanLeavePage lets the Next click through; the page is then passed
        // by without the base CanEnterPage running.
        ChkAccept->setChecked(true);
        BtnNext->click();
        return true;
    }
    // An empty or absent License entry means there is no licence to show.
    const QString license = GlobalVar.ReadString(QStringLiteral("Product"), QStringLiteral("License"), QString());
    if (license.isEmpty()) {
        BtnNext->click();
        return true;
    }
    // The configured name is appended to ExeDir as it stands, with no separator added.
    const QString path = GlobalVar.ExeDir + license;
    if (!QFileInfo(path).isFile()) {
        BtnNext->click();
        return true;
    }
    // Cleared and unticked on every entry that gets this far, so acceptance has to be given again
    // each time the page is shown.
    REdtLicense->clear();
    LoadLicenseFile(REdtLicense, path);
    ChkAccept->setChecked(false);
    return TFrameBase::CanEnterPage(from, direction, param);
}

void TFrameLicense::PageShown(TFrameBase* from, int direction, LPARAM param)
{
    // Next starts disabled after each normal entry, because CanEnterPage cleared the box.
    BtnNext->setEnabled(ChkAccept->isChecked());
    TFrameBase::PageShown(from, direction, param);
}

bool TFrameLicense::CanLeavePage(TFrameBase* to, int direction, LPARAM param)
{
    // Only forward moves need acceptance; other directions go straight to the base check.
    if (direction == DIR_NEXT && !ChkAccept->isChecked())
        return false;
    return TFrameBase::CanLeavePage(to, direction, param);
}

void TFrameLicense::ChkAcceptClick()
{
    BtnNext->setEnabled(ChkAccept->isChecked());
}

namespace {

// Turns file bytes into text. A UTF-8 byte-order mark is stripped and the rest is read as UTF-8.
// Without one, the bytes are tried as UTF-8 and passed to AnsiToText when the decoder reports an
// error, so 8-bit text is not shown with replacement characters.
QString decodeText(const QByteArray& bytes)
{
    if (bytes.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(bytes.mid(3));
    QStringDecoder utf8(QStringDecoder::Utf8);
    const QString text = utf8.decode(bytes);
    return utf8.hasError() ? AnsiToText(bytes) : text;
}

} // namespace

void TFrameLicense::LoadLicenseFile(QTextEdit* edit, const QString& path)
{
    QFile file(path);
    // A file that cannot be opened leaves the editor as it is, which CanEnterPage has already
    // cleared.
    if (!file.open(QIODevice::ReadOnly))
        return;
    // A licence is a few pages; a huge file is cut rather than freezing the page.
    const QByteArray bytes = file.read(4 * 1024 * 1024);
    // RTF is recognised by its content, not by the suffix, so a .txt file holding RTF is still
    // converted.
    if (bytes.startsWith("{\\rtf")) {
        edit->setHtml(RtfToHtml(bytes));
        return;
    }
    const QString text = decodeText(bytes);
    // HTML is chosen by suffix alone, compared case-insensitively, e.g. LICENSE.HTM; any other
    // suffix shows the decoded text literally.
    const QString suffix = QFileInfo(path).suffix().toLower();
    if (suffix == QLatin1String("htm") || suffix == QLatin1String("html"))
        edit->setHtml(text);
    else
        edit->setPlainText(text);
}

// Walks the bytes once, keeping a stack of group states: '{' saves the current State and '}'
// restores it, so formatting set inside a group ends with that group. Characters collect in run
// while their bold, italic and underline match runStyle, and are flushed as one tagged piece when
// any of them changes.
QString TFrameLicense::RtfToHtml(const QByteArray& rtf)
{
    struct State
    {
        bool skip = false;
        bool bold = false;
        bool italic = false;
        bool underline = false;
        int ucSkip = 1;
    };
    QList<State> stack;
    State st;
    QString html;
    QString run;
    State runStyle;
    // Counts visible characters only, across group boundaries.
    int pendingSkip = 0; // characters still to drop after a \uN escape

    // Escapes the run before wrapping it, so only the added tags are markup. Tags nest with
    // underline innermost and bold outermost, e.g. bold italic Hi gives <b><i>Hi</i></b>.
    auto flush = [&] {
        if (run.isEmpty())
            return;
        QString piece = run.toHtmlEscaped();
        if (runStyle.underline)
            piece = QStringLiteral("<u>") + piece + QStringLiteral("</u>");
        if (runStyle.italic)
            piece = QStringLiteral("<i>") + piece + QStringLiteral("</i>");
        if (runStyle.bold)
            piece = QStringLiteral("<b>") + piece + QStringLiteral("</b>");
        html += piece;
        run.clear();
    };
    // Text in a skipped group is dropped before pendingSkip is checked, so fallback characters are
    // taken only from visible text. A change in any of the three flags closes the current run
    // first.
    auto emitChar = [&](QChar c) {
        if (st.skip)
            return;
        if (pendingSkip > 0) {
            --pendingSkip;
            return;
        }
        if (st.bold != runStyle.bold || st.italic != runStyle.italic || st.underline != runStyle.underline) {
            flush();
            runStyle = st;
        }
        run += c;
    };
    // Paragraph marks inside skipped groups are dropped like their text; each visible one becomes
    // a single <br>.
    auto paragraph = [&] {
        if (st.skip)
            return;
        flush();
        html += QStringLiteral("<br>");
    };

    // Groups whose first control word is one of these hold no readable text. They are skipped with
    // everything nested in them, because nested groups copy the skip flag.
    static const char* const destinations[] = {"fonttbl", "colortbl", "stylesheet", "info", "pict", "header", "footer",
                                               "headerl", "headerr", "footerl", "footerr", "object", "listtable",
                                               "listoverridetable", "rsidtbl", "generator", "themedata", "datastore"};
    const int n = int(rtf.size());
    int i = 0;
    bool groupStart = false;
    while (i < n) {
        const char c = rtf[i];
        if (c == '{') {
            // The pushed copy is what '}' restores; the new group starts with the same formatting
            // as its parent.
            stack.append(st);
            groupStart = true;
            ++i;
            continue;
        }
        if (c == '}') {
            // An unmatched '}' leaves the state unchanged instead of failing.
            if (!stack.isEmpty())
                st = stack.takeLast();
            groupStart = false;
            ++i;
            continue;
        }
        if (c == '\\') {
            ++i;
            if (i >= n)
                break;
            const char d = rtf[i];
            // Escaped braces and backslashes are literal text.
            if (d == '\\' || d == '{' || d == '}') {
                emitChar(QLatin1Char(d));
                ++i;
            } else if (d == '\'') {
                // \'hh is one byte written in hex and is converted like a raw text byte. All three
                // characters are stepped over even when fewer remain.
                if (i + 2 < n) {
                    bool ok = false;
                    const int code = rtf.mid(i + 1, 2).toInt(&ok, 16);
                    if (ok)
                        emitChar(AnsiToText(QByteArray(1, char(code))).at(0));
                }
                i += 3;
            } else if (d == '*') {
                // \* marks the rest of the current group as an ignorable destination.
                st.skip = true;
                ++i;
            } else if (d == '~') {
                emitChar(QChar(0xA0));
                ++i;
            } else if (d == '-' || d == '_') {
                // Optional and non-breaking hyphens are dropped.
                ++i;
            } else if (d == '\r' || d == '\n') {
                // A backslash before a line break acts as a paragraph mark.
                paragraph();
                ++i;
            } else if ((d >= 'a' && d <= 'z') || (d >= 'A' && d <= 'Z')) {
                // Control word: letters, then an optional signed number, then one optional space
                // that belongs to the word. E.g. "\b0 text" turns bold off and emits "text".
                int start = i;
                while (i < n && ((rtf[i] >= 'a' && rtf[i] <= 'z') || (rtf[i] >= 'A' && rtf[i] <= 'Z')))
                    ++i;
                const QByteArray word = rtf.mid(start, i - start);
                bool hasParam = false;
                int param = 0;
                if (i < n && (rtf[i] == '-' || (rtf[i] >= '0' && rtf[i] <= '9'))) {
                    start = i;
                    ++i;
                    while (i < n && rtf[i] >= '0' && rtf[i] <= '9')
                        ++i;
                    // An out-of-range number is no parameter, but its digits still belong to the word.
                    param = rtf.mid(start, qMin(i - start, 11)).toInt(&hasParam);
                }
                if (i < n && rtf[i] == ' ')
                    ++i;
                // Destinations are recognised only as the first word of a group, e.g. {\fonttbl
                // ...}; the same word later in a group changes nothing.
                if (groupStart) {
                    for (const char* dest : destinations) {
                        if (word == dest)
                            st.skip = true;
                    }
                }
                if (word == "par" || word == "line")
                    paragraph();
                else if (word == "tab")
                    emitChar(QLatin1Char('\t'));
                else if (word == "b")
                    st.bold = !hasParam || param != 0;
                else if (word == "i")
                    st.italic = !hasParam || param != 0;
                else if (word == "ul")
                    st.underline = !hasParam || param != 0;
                else if (word == "ulnone")
                    st.underline = false;
                else if (word == "plain")
                    st.bold = st.italic = st.underline = false;
                else if (word == "uc" && hasParam)
                    st.ucSkip = qBound(0, param, 8);
                else if (word == "u" && hasParam) {
                    emitChar(QChar(ushort(param < 0 ? param + 65536 : param)));
                    pendingSkip = st.ucSkip;
                } else if (word == "bullet")
                    emitChar(QChar(0x2022));
                else if (word == "emdash")
                    emitChar(QChar(0x2014));
                else if (word == "endash")
                    emitChar(QChar(0x2013));
                else if (word == "lquote")
                    emitChar(QChar(0x2018));
                else if (word == "rquote")
                    emitChar(QChar(0x2019));
                else if (word == "ldblquote")
                    emitChar(QChar(0x201C));
                else if (word == "rdblquote")
                    emitChar(QChar(0x201D));
            } else {
                // Any other control symbol is consumed as the backslash plus one character.
                ++i;
            }
            // Once a control word or symbol has been read, the group is no longer at its start, so
            // later words are not taken as destinations.
            groupStart = false;
            continue;
        }
        groupStart = false;
        // Raw line breaks are only formatting in RTF. Text bytes are converted one at a time
        // through AnsiToText.
        if (c != '\r' && c != '\n')
            emitChar(AnsiToText(QByteArray(1, c)).at(0));
        ++i;
    }
    // The last run is flushed here; unclosed groups need no closing.
    flush();
    return html;
}
