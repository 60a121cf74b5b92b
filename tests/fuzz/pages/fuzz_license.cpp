// The licence page's reader over arbitrary bytes: the first input byte picks how the file is named
// (.rtf, .txt or .htm), the rest is the file, shown in the page's own text box; the RTF converter
// also reads the bytes directly, as RTF whatever they start with. Nothing may crash, hang or read
// outside the input.

#include "pages/Uframelicense.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>
#include <QTextEdit>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_license";
    static char* argv[] = {name, nullptr};
    if (!QApplication::instance() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QApplication* app = QApplication::instance() ? nullptr : new QApplication(argc, argv);
    Q_UNUSED(app);
    static QTemporaryDir dir;
    static QTextEdit* edit = new QTextEdit;
    if (size < 1)
        return 0;
    static const char* const names[] = {"License.rtf", "License.txt", "License.htm"};
    const QString path = dir.filePath(QString::fromLatin1(names[data[0] % 3]));
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size()) {
        std::fprintf(stderr, "FAIL cannot write %s\n", qPrintable(path));
        std::abort();
    }
    f.close();
    edit->clear();
    TFrameLicense::LoadLicenseFile(edit, path);
    const QString html = TFrameLicense::RtfToHtml(bytes);
    // The converter only ever writes its own few tags around escaped text.
    if (html.contains(QLatin1String("<script"), Qt::CaseInsensitive))
        std::abort();
    return 0;
}
