// The skin holder's replacement pictures over arbitrary bytes. The settings name one replacement
// file per picture type; the first input byte picks the type, the rest is the file. Loading either
// replaces the picture with a readable one or refuses the file with EGraphicsError; it never
// crashes, and a refused file leaves the holder's pictures as they were.

#include "app/core/Uexception.h"
#include "app/core/Uglobalvar.h"
#include "app/core/Uthreadini.h"
#include "app/gui/Uformres.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTemporaryDir>

#include <cstdio>
#include <cstdlib>

namespace {

struct Replacement
{
    const char* image;
    const char* file;
};

const Replacement kReplacements[] = {
    {"ImgBGMain", "pic.bmp"},
    {"ImgFrameBG", "pic.jpg"},
    {"ImgBtnN", "pic.png"},
    {"ImgBtnH", "pic.gif"},
};

void fail(const char* what)
{
    std::fprintf(stderr, "FAIL %s\n", what);
    std::abort();
}

struct Fixture
{
    Fixture()
    {
        QByteArray ini = "[FormRes_TImage]\n";
        for (const Replacement& r : kReplacements)
            ini += QByteArray(r.image) + "=" + r.file + "\n";
        QFile f(dir.filePath(QStringLiteral("QLMSetup.ini")));
        if (!f.open(QIODevice::WriteOnly) || f.write(ini) != ini.size())
            fail("cannot write the settings");
        f.close();
        GlobalVar.ExeDir = dir.path() + QLatin1Char('/');
        GlobalVar.Ini = std::make_unique<CThreadIni>(f.fileName());
        holder = new TFormRes;
    }

    QTemporaryDir dir;
    TFormRes* holder = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static int argc = 1;
    static char name[] = "fuzz_formres";
    static char* argv[] = {name, nullptr};
    if (!QGuiApplication::instance() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    static QGuiApplication* app = QGuiApplication::instance() ? nullptr : new QGuiApplication(argc, argv);
    Q_UNUSED(app);
    static Fixture fixture;
    if (size < 1)
        return 0;
    const Replacement& chosen = kReplacements[data[0] % std::size(kReplacements)];
    for (const Replacement& r : kReplacements)
        QFile::remove(fixture.dir.filePath(QString::fromLatin1(r.file)));
    QFile f(fixture.dir.filePath(QString::fromLatin1(chosen.file)));
    if (!f.open(QIODevice::WriteOnly) || f.write(reinterpret_cast<const char*>(data + 1), qint64(size - 1)) != qint64(size - 1))
        fail("cannot write the picture");
    f.close();

    const QString image = QString::fromLatin1(chosen.image);
    const QPixmap before = fixture.holder->Image(image);
    try {
        fixture.holder->FormCreate();
        if (fixture.holder->Image(image).isNull())
            fail("a picture was replaced by an empty one");
    } catch (const EGraphicsError&) {
        if (fixture.holder->Image(image).cacheKey() != before.cacheKey())
            fail("a refused picture replaced the one before");
    }
    return 0;
}
