// What the program decodes and styles at start: every window is built then, but a picture is
// decoded and a page's style sheet applied only when first shown, with the same result as before.

#include "tests/common/ProgramFixture.h"
#include "app/gui/Uutilitygui.h"
#include "controls/Sortlistview.h"
#include "controls/Uimage.h"
#include "pages/Uframedevlist.h"
#include "pages/Uframelicense.h"

#include <QBuffer>
#include <QGroupBox>
#include <QTreeWidget>

namespace {
QByteArray redPng()
{
    QImage image(QSize(600, 323), QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "png");
    return bytes;
}

using Files = QList<QPair<QString, QByteArray>>;
} // namespace

class TestStartup : public QObject
{
    Q_OBJECT

private slots:
    // First in this program: no picture has been read before it.
    void builtInPicturesLoadOnlyTheReaderOfTheirType()
    {
        QFile maps(QStringLiteral("/proc/self/maps"));
        if (!maps.open(QIODevice::ReadOnly))
            QSKIP("the loaded libraries cannot be listed here");
        const auto loaded = [] {
            QFile file(QStringLiteral("/proc/self/maps"));
            file.open(QIODevice::ReadOnly);
            const QByteArray text = file.readAll();
            QStringList readers;
            for (const char* reader : {"libqjpeg", "libqgif", "libqtiff", "libqwebp", "libqmng", "libqico", "libqtga", "libqicns", "libqwbmp"})
                if (text.contains(reader))
                    readers.append(QString::fromLatin1(reader));
            return readers;
        };
        QVERIFY2(loaded().isEmpty(), qPrintable(loaded().join(QLatin1Char(' '))));
        SettingsFixture settings;
        settings.load("[Product]\r\nAppTitle=X\r\n");
        TFormRes holder;
        for (const QString& name : TFormRes::ImageNames())
            QVERIFY2(!holder.Image(name).isNull(), qPrintable(name));
        // Bitmaps are read by the library itself, JPEG by its reader; no other reader is loaded to
        // guess a type that is known.
        QCOMPARE(loaded(), QStringList{QStringLiteral("libqjpeg")});
    }

    void pictureTakenFromItsSourceWhenFirstNeeded_data()
    {
        QTest::addColumn<QString>("first"); // what happens first to the hidden control
        QTest::newRow("shown") << "show";
        QTest::newRow("picture read") << "read";
        QTest::newRow("picture set: the source is dropped") << "set";
    }
    void pictureTakenFromItsSourceWhenFirstNeeded()
    {
        QFETCH(QString, first);
        QWidget window;
        window.resize(200, 200);
        auto* image = new TImage(&window);
        image->setAutoSize(true);
        int asked = 0;
        QPixmap source(40, 30);
        source.fill(Qt::blue);
        image->setPictureSource([&] {
            ++asked;
            return source;
        }, source.size());
        // Sized at once, decoded not yet.
        QCOMPARE(image->size(), QSize(40, 30));
        QCOMPARE(asked, 0);
        QVERIFY(image->picturePending());

        QPixmap other(10, 10);
        other.fill(Qt::green);
        if (first == QLatin1String("show")) {
            window.show();
            QVERIFY(QTest::qWaitForWindowExposed(&window));
        } else if (first == QLatin1String("read")) {
            QCOMPARE(image->picture().cacheKey(), source.cacheKey());
        } else {
            image->setPicture(other);
        }
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QVERIFY(!image->picturePending());
        QCOMPARE(asked, first == QLatin1String("set") ? 0 : 1);
        QCOMPARE(image->picture().cacheKey(), (first == QLatin1String("set") ? other : source).cacheKey());
        // Taken once: later shows and reads do not ask again.
        image->hide();
        image->show();
        image->picture();
        QCOMPARE(asked, first == QLatin1String("set") ? 0 : 1);
    }

    void holderDecodesABuiltInPictureOnItsFirstRequest()
    {
        SettingsFixture settings;
        settings.load("[Product]\r\nAppTitle=X\r\n");
        TFormRes holder;
        holder.FormCreate();
        for (const QString& name : TFormRes::ImageNames()) {
            QVERIFY2(!holder.IsDecoded(name), qPrintable(name));
            // Its size is known from the file's header alone.
            QCOMPARE(holder.ImageSize(name), TFormRes::BuiltInImage(name).size());
            QVERIFY(!holder.IsDecoded(name));
            const QPixmap picture = holder.Image(name);
            QVERIFY(holder.IsDecoded(name));
            QCOMPARE(picture.toImage(), TFormRes::BuiltInImage(name).toImage());
            // Decoded once and shared by every window that asks.
            QCOMPARE(holder.Image(name).cacheKey(), picture.cacheKey());
        }
        QVERIFY(!holder.IsDecoded(QStringLiteral("NoSuchImage")));
        QVERIFY(holder.ImageSize(QStringLiteral("NoSuchImage")).isEmpty());
    }

    void programDecodesAndStylesWhatItShows_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<Files>("files");
        QTest::addColumn<bool>("replaced"); // ImgFrameBG replaced by a red picture
        QTest::newRow("built-in pictures") << QByteArray() << Files{} << false;
        QTest::newRow("page background replaced") << QByteArray("[FormRes_TImage]\r\nImgFrameBG=page.png\r\n")
                                                  << Files{{QStringLiteral("page.png"), redPng()}} << true;
    }
    void programDecodesAndStylesWhatItShows()
    {
        QFETCH(QByteArray, ini);
        QFETCH(Files, files);
        QFETCH(bool, replaced);
        ProgramFixture fx(ini, files);
        QVERIFY(QTest::qWaitForWindowExposed(fx.autorun.get()));

        // The launcher's pictures are on the screen; the wizard's are not decoded yet, except a
        // replacement, which is read at start so that a broken file is reported there.
        for (const char* name : {"ImgBGAutorun", "ImgBtnSetupWizardN", "ImgBtnExitN"})
            QVERIFY2(FormRes->IsDecoded(QString::fromLatin1(name)), name);
        for (const char* name : {"ImgBGMain", "ImgTutorial", "ImgBGProgress"})
            QVERIFY2(!FormRes->IsDecoded(QString::fromLatin1(name)), name);
        QCOMPARE(FormRes->IsDecoded(QStringLiteral("ImgFrameBG")), replaced);
        QVERIFY(fx.main->ImgBG->picturePending());
        // The wizard has its background's size before the picture is decoded.
        QCOMPARE(fx.main->size(), QSize(600, 450));
        QVERIFY(fx.main->FrameLicense1->GBoxLicense->styleSheet().isEmpty());
        QVERIFY(fx.main->FrameDevList1->LvDevList->styleSheet().isEmpty());
        // The device list's larger font is given when the list is first shown.
        QCOMPARE(fx.main->FrameDevList1->LvDevList->font(), fx.main->FrameDevList1->GBoxDevList->font());

        bool checked = false;
        fx.runWizard([&] {
            TFrameLicense* page = fx.main->FrameLicense1;
            QCOMPARE(fx.main->CurPage, page);
            QVERIFY(QTest::qWaitForWindowExposed(fx.main.get()));
            QVERIFY(FormRes->IsDecoded(QStringLiteral("ImgBGMain")));
            QCOMPARE(fx.main->ImgBG->picture().cacheKey(), FormRes->Image(QStringLiteral("ImgBGMain")).cacheKey());
            const QPixmap background = page->ImgBG->picture();
            QCOMPARE(background.cacheKey(), FormRes->Image(QStringLiteral("ImgFrameBG")).cacheKey());
            QCOMPARE(background.toImage().pixelColor(300, 160) == QColor(Qt::red), replaced);
            QCOMPARE(page->GBoxLicense->styleSheet(), QStringLiteral("QGroupBox#GBoxLicense { background: white; }"));
            // Pages not shown yet still wait: the tutorial's picture, the device list's sheets.
            QVERIFY(!FormRes->IsDecoded(QStringLiteral("ImgTutorial")));
            QVERIFY(fx.main->FrameDevList1->LvDevList->styleSheet().isEmpty());
            checked = true;
            fx.main->done(2);
        });
        QVERIFY(checked);
    }

    void styleSheetGivenOnFirstShowAndLaterCallsWin()
    {
        QWidget window;
        auto* box = new QGroupBox(&window);
        SetStyleSheetWhenShown(box, QStringLiteral("QGroupBox { background: white; }"));
        SetStyleSheetWhenShown(box, QStringLiteral("QGroupBox { background: blue; }"));
        QVERIFY(box->styleSheet().isEmpty());
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(box->styleSheet(), QStringLiteral("QGroupBox { background: blue; }"));
        // Once shown, a new sheet applies at once.
        SetStyleSheetWhenShown(box, QStringLiteral("QGroupBox { background: green; }"));
        QCOMPARE(box->styleSheet(), QStringLiteral("QGroupBox { background: green; }"));
    }

    void fontGivenOnFirstShowAndLaterCallsWin()
    {
        QWidget window;
        auto* list = new QTreeWidget(&window);
        const QFont inherited = list->font();
        QFont big = inherited;
        big.setPixelSize(20);
        QFont bigger = inherited;
        bigger.setPixelSize(24);
        SetFontWhenShown(list, big);
        SetFontWhenShown(list, bigger);
        QCOMPARE(list->font(), inherited);
        window.show();
        // Set before the first paint: the list is drawn in its font from its first frame on.
        QCOMPARE(list->font().pixelSize(), 24);
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        // Once shown, a new font applies at once.
        SetFontWhenShown(list, big);
        QCOMPARE(list->font().pixelSize(), 20);
    }
};

QTEST_MAIN(TestStartup)
#include "tst_startup.moc"
