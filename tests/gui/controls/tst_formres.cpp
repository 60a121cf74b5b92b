// The skin holder: the built-in artwork and its replacement by picture files named in the settings.

#include "tests/common/SettingsFixture.h"
#include "app/core/Uexception.h"
#include "app/gui/Uformres.h"

#include <QBuffer>
#include <QDir>
#include <QImageWriter>
#include <QtTest>

#include <memory>

namespace {
// Encodes a solid-colour picture in the given Qt image format into memory, so tests can write real
// picture files into the settings folder; RGB888 has no alpha, so the fill colour is what gets
// encoded, apart from JPEG's lossy changes, which the colour checks below allow for.
QByteArray pictureBytes(QSize size, const QColor& colour, const char* format)
{
    QImage image(size, QImage::Format_RGB888);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// Compares decoded pixels rather than pixmap identity, so a holder that decoded the built-in
// artwork separately still counts as built-in, while a replacement of another size or colour
// fails.
bool isBuiltIn(const TFormRes& holder, const QString& name)
{
    return holder.Image(name).toImage() == TFormRes::BuiltInImage(name).toImage();
}

using Files = QList<QPair<QString, QByteArray>>;
} // namespace

class TestFormRes : public QObject
{
    Q_OBJECT

private slots:
    // One row per built-in picture with its expected pixel size and whether its resource is a JPEG
    // (true) or a BMP (false); the three push-button faces share 85 x 21 and the eight launcher
    // faces share 193 x 39.
    void builtInPictures_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("jpeg");
        const QSize button(85, 21);
        const QSize launcher(193, 39);
        QTest::newRow("ImgBGMain") << "ImgBGMain" << QSize(600, 450) << true;
        QTest::newRow("ImgFrameBG") << "ImgFrameBG" << QSize(600, 323) << true;
        QTest::newRow("ImgBtnN") << "ImgBtnN" << button << false;
        QTest::newRow("ImgBtnH") << "ImgBtnH" << button << false;
        QTest::newRow("ImgBtnD") << "ImgBtnD" << button << false;
        QTest::newRow("ImgBGProgress") << "ImgBGProgress" << QSize(190, 50) << true;
        QTest::newRow("ImgTutorial") << "ImgTutorial" << QSize(332, 275) << true;
        QTest::newRow("ImgBGAutorun") << "ImgBGAutorun" << QSize(551, 407) << true;
        for (const char* name : {"ImgBtnSetupWizardN", "ImgBtnSetupWizardD", "ImgBtnUGN", "ImgBtnUGD", "ImgBtnProductRegN",
                                 "ImgBtnProductRegD", "ImgBtnExitN", "ImgBtnExitD"})
            QTest::newRow(name) << QString::fromLatin1(name) << launcher << false;
    }
    void builtInPictures()
    {
        QFETCH(QString, name);
        QFETCH(QSize, size);
        QFETCH(bool, jpeg);
        // BuiltInImage is static, so sizes are checked without constructing a holder.
        QCOMPARE(TFormRes::BuiltInImage(name).size(), size);
        // Opening ":/skin/<name>.jpg" or ":/skin/<name>.bmp" checks that the artwork is in the
        // resources under exactly that name and extension.
        QFile file(QStringLiteral(":/skin/%1.%2").arg(name, jpeg ? QStringLiteral("jpg") : QStringLiteral("bmp")));
        QVERIFY(file.open(QIODevice::ReadOnly));
        // 64 bytes cover the 14-byte bitmap file header and the start of the info header, which is
        // enough for the signature and the bits-per-pixel field.
        const QByteArray head = file.read(64);
        if (jpeg) {
            // JPEG data starts with the start-of-image marker followed by the first byte of the
            // next marker.
            QVERIFY(head.startsWith("\xFF\xD8\xFF"));
        } else {
            QVERIFY(head.startsWith("BM"));
            // Bits per pixel is a little-endian 16-bit field at byte offset 28: the low byte is at
            // 28 and the high byte at 29, shifted by 8, so bytes 0x18 0x00 give 24.
            QCOMPARE(int(quint8(head.at(28))) | (int(quint8(head.at(29))) << 8), 24); // bits per pixel
            // Button faces are cut by their fuchsia corners.
            const QImage face = TFormRes::BuiltInImage(name).toImage();
            // The top-left pixel must be exact fuchsia and the centre must not be, which shows the
            // key colour survives decoding unchanged and does not fill the whole face.
            QCOMPARE(face.pixelColor(0, 0), QColor(255, 0, 255));
            QVERIFY(face.pixelColor(size.width() / 2, size.height() / 2) != QColor(255, 0, 255));
        }
    }

    void imageNamesInHolderOrder()
    {
        // The expected list fixes both membership and order; the failure test below relies on
        // ImgBGMain coming before ImgBtnN and on ImgBtnH coming after it.
        const QStringList expected{"ImgBGMain", "ImgFrameBG", "ImgBtnN", "ImgBtnH", "ImgBtnD", "ImgBGProgress", "ImgTutorial",
                                   "ImgBGAutorun", "ImgBtnSetupWizardN", "ImgBtnSetupWizardD", "ImgBtnUGN", "ImgBtnUGD",
                                   "ImgBtnProductRegN", "ImgBtnProductRegD", "ImgBtnExitN", "ImgBtnExitD"};
        QCOMPARE(TFormRes::ImageNames(), expected);
        TFormRes holder;
        // An unknown name gives a null pixmap rather than an exception, and a holder without
        // FormCreate already serves every built-in picture.
        QVERIFY(holder.Image(QStringLiteral("NoSuchImage")).isNull());
        for (const QString& name : expected)
            QVERIFY(!holder.Image(name).isNull());
    }

    // Each row gives the settings text, the files to place under the settings folder, and the one
    // image name expected to become a 50 x 30 red picture; an empty name means every image stays
    // built-in.
    void replacements_data()
    {
        QTest::addColumn<QByteArray>("ini");
        QTest::addColumn<Files>("files");
        QTest::addColumn<QString>("replaced"); // the one image replaced (red, 50 x 30), or empty
        const QByteArray red = pictureBytes(QSize(50, 30), Qt::red, "png");
        // Blue is the decoy: it sits at a path that must not be chosen, so a wrong lookup shows up
        // as a blue centre.
        const QByteArray blue = pictureBytes(QSize(50, 30), Qt::blue, "png");

        // Files named after the image, with or without an extension, are ignored when the
        // FormRes_TImage section has no entry for that image.
        QTest::newRow("no entry: a file named like the image is not taken")
            << QByteArray("[Product]\r\nAppTitle=X\r\n") << Files{{"ImgBtnN.png", red}, {"ImgBtnN.bmp", red}, {"ImgBtnN", red}}
            << QString();
        // The built-in button face is 85 x 21; the check for 50 x 30 shows the replacement is not
        // scaled to it.
        QTest::newRow("entry in the program's folder, other size used unscaled")
            << QByteArray("[FormRes_TImage]\r\nImgBtnN=face.png\r\n") << Files{{"face.png", red}} << QStringLiteral("ImgBtnN");
        // With Res_Path set, the entry is looked up inside that subfolder, so the red
        // skin/face.png must win over the blue face.png in the top folder.
        QTest::newRow("Res_Path names a subfolder")
            << QByteArray("[Product]\r\nRes_Path=skin\r\n[FormRes_TImage]\r\nImgBGMain=face.png\r\n")
            << Files{{"face.png", blue}, {"skin/face.png", red}} << QStringLiteral("ImgBGMain");
        // A trailing backslash on Res_Path and a backslash inside the entry must both act as
        // folder separators, which leads to skin/sub/face.png.
        QTest::newRow("backslashes in the settings")
            << QByteArray("[Product]\r\nRes_Path=skin\\\r\n[FormRes_TImage]\r\nImgBtnExitD=sub\\face.png\r\n")
            << Files{{"skin/sub/face.png", red}} << QStringLiteral("ImgBtnExitD");
        // "SKIN" and "Sub\FACE.png" must still find skin/sub/face.png, so the lookup does not
        // depend on letter case.
        QTest::newRow("names differing in case from the files")
            << QByteArray("[Product]\r\nRes_Path=SKIN\r\n[FormRes_TImage]\r\nImgBtnN=Sub\\FACE.png\r\n")
            << Files{{"skin/sub/face.png", red}} << QStringLiteral("ImgBtnN");
        // When the Res_Path folder does not exist, the lookup must not fall back to the top
        // folder, even though face.png is there.
        QTest::newRow("Res_Path folder missing: nothing replaced")
            << QByteArray("[Product]\r\nRes_Path=nothere\r\n[FormRes_TImage]\r\nImgBtnN=face.png\r\n") << Files{{"face.png", red}}
            << QString();
        QTest::newRow("entry naming a missing file: kept")
            << QByteArray("[FormRes_TImage]\r\nImgBtnN=gone.png\r\n") << Files{{"face.png", red}} << QString();
        // dir.png is a folder that holds a file x, so the path exists but is not a file, and the
        // built-in picture stays.
        QTest::newRow("entry naming a folder: kept")
            << QByteArray("[FormRes_TImage]\r\nImgBtnN=dir.png\r\n") << Files{{"dir.png/x", red}} << QString();
        // An upper-case extension must still be read as a bitmap.
        QTest::newRow("bitmap file") << QByteArray("[FormRes_TImage]\r\nImgBtnH=face.BMP\r\n")
                                     << Files{{"face.BMP", pictureBytes(QSize(50, 30), Qt::red, "bmp")}} << QStringLiteral("ImgBtnH");
        QTest::newRow("JPEG file") << QByteArray("[FormRes_TImage]\r\nImgTutorial=face.jpeg\r\n")
                                   << Files{{"face.jpeg", pictureBytes(QSize(50, 30), Qt::red, "jpeg")}} << QStringLiteral("ImgTutorial");
    }
    void replacements()
    {
        QFETCH(QByteArray, ini);
        QFETCH(Files, files);
        QFETCH(QString, replaced);
        SettingsFixture settings;
        for (const auto& file : files) {
            // mkpath creates intermediate folders for entries such as "skin/sub/face.png" before
            // writeFile; QFileInfo::path() strips only the file name.
            QDir(settings.dir()).mkpath(QFileInfo(settings.dir() + QLatin1Char('/') + file.first).path());
            settings.writeFile(file.first, file.second);
        }
        settings.load(ini);

        TFormRes holder;
        // Replacement pictures are read in this call; the failure test below shows that a picture
        // that cannot be read makes this call throw.
        holder.FormCreate();
        for (const QString& name : TFormRes::ImageNames()) {
            if (name != replaced) {
                // Every image other than the expected one must still equal its built-in artwork,
                // which catches a replacement stored under the wrong name.
                QVERIFY2(isBuiltIn(holder, name), qPrintable(name));
                continue;
            }
            const QImage image = holder.Image(name).toImage();
            QCOMPARE(image.size(), QSize(50, 30));
            // (25, 15) is the centre of 50 x 30; the thresholds allow for JPEG's lossy red and
            // still reject the blue decoy.
            const QColor centre = image.pixelColor(25, 15);
            QVERIFY2(centre.red() > 240 && centre.green() < 20 && centre.blue() < 20, qPrintable(centre.name()));
        }
    }

    // Each row is a file name with bytes that cannot be decoded as the format its name implies;
    // the PNG-under-.jpg row shows the format is taken from the extension and not detected from
    // the content.
    void unreadablePictureStopsTheLoading_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("bytes");
        QTest::newRow("not a bitmap") << "broken.bmp" << QByteArray("this is text, not a picture");
        // left(20) keeps only the start of a valid JPEG.
        QTest::newRow("truncated JPEG") << "broken.jpg" << pictureBytes(QSize(40, 40), Qt::red, "jpeg").left(20);
        QTest::newRow("PNG contents under a JPEG name") << "broken.jpg" << pictureBytes(QSize(4, 4), Qt::red, "png");
        QTest::newRow("unknown extension") << "broken.txt" << pictureBytes(QSize(4, 4), Qt::red, "png");
        QTest::newRow("empty file") << "broken.png" << QByteArray();
    }
    void unreadablePictureStopsTheLoading()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, bytes);
        SettingsFixture settings;
        // Two valid pictures surround the broken one in image order: ImgBGMain is listed before
        // ImgBtnN, and ImgBtnH after it.
        settings.writeFile(QStringLiteral("first.png"), pictureBytes(QSize(50, 30), Qt::red, "png"));
        settings.writeFile(QStringLiteral("third.png"), pictureBytes(QSize(50, 30), Qt::red, "png"));
        settings.writeFile(file, bytes);
        settings.load("[FormRes_TImage]\r\nImgBGMain=first.png\r\nImgBtnN=" + file.toLatin1() + "\r\nImgBtnH=third.png\r\n");

        TFormRes holder;
        QString message;
        // Only EGraphicsError is caught, so any other exception type fails the test; if nothing is
        // thrown, message stays empty and the check below fails.
        try {
            holder.FormCreate();
        } catch (const EGraphicsError& error) {
            message = error.message();
        }
        QVERIFY(!message.isEmpty());
        // Pictures replaced before the broken one stay replaced; the rest keep the built-in ones.
        QCOMPARE(holder.Image(QStringLiteral("ImgBGMain")).size(), QSize(50, 30));
        QVERIFY(isBuiltIn(holder, QStringLiteral("ImgBtnN")));
        QVERIFY(isBuiltIn(holder, QStringLiteral("ImgBtnH")));
    }

    void prefetchGivesWhatImageWouldHaveDecoded()
    {
        SettingsFixture settings;
        settings.writeFile(QStringLiteral("bg.png"), pictureBytes(QSize(50, 30), Qt::red, "png"));
        settings.load("[FormRes_TImage]\r\nImgBGMain=bg.png\r\n");
        TFormRes holder;
        // FormCreate runs first, so ImgBGMain is already replaced when the prefetches are queued.
        holder.FormCreate();
        // Every built-in, the launcher's background first: decoded on the worker, the same pixels,
        // and counted as decoded only once a window has asked for it.
        for (const QString& name : TFormRes::ImageNames())
            holder.Prefetch(name);
        // Prefetching an unknown name must be harmless.
        holder.Prefetch(QStringLiteral("NoSuchImage"));
        // A prefetch alone does not count as decoded; ImgBGAutorun has been prefetched but not yet
        // requested through Image.
        QVERIFY(!holder.IsDecoded(QStringLiteral("ImgBGAutorun")));
        for (const QString& name : TFormRes::ImageNames()) {
            if (name == QLatin1String("ImgBGMain"))
                continue;
            // After a prefetch, Image must give the same pixels as the static built-in decode, and
            // only that request makes IsDecoded true.
            QCOMPARE(holder.Image(name).toImage(), TFormRes::BuiltInImage(name).toImage());
            QVERIFY(holder.IsDecoded(name));
        }
        // A replaced picture is not decoded from the artwork, before or after a prefetch.
        QCOMPARE(holder.Image(QStringLiteral("ImgBGMain")).size(), QSize(50, 30));
        // An unknown name is still null after it has been prefetched.
        QVERIFY(holder.Image(QStringLiteral("NoSuchImage")).isNull());
        // Asked again: the one shared picture.
        QCOMPARE(holder.Image(QStringLiteral("ImgBGAutorun")).cacheKey(), holder.Image(QStringLiteral("ImgBGAutorun")).cacheKey());

        // A holder that goes before its prefetched pictures are asked for waits for its worker.
        auto early = std::make_unique<TFormRes>();
        // Nothing is checked after reset, so this part fails only through a crash or a hang while
        // the holder is destroyed with prefetches that were never requested.
        early->Prefetch(QStringLiteral("ImgBGAutorun"));
        early->Prefetch(QStringLiteral("ImgTutorial"));
        early.reset();
    }

    void withoutSettingsTheBuiltInsStay()
    {
        SettingsFixture settings;
        // A picture named exactly after the image is present, yet with no settings file loaded
        // nothing is replaced.
        settings.writeFile(QStringLiteral("ImgBGMain.jpg"), pictureBytes(QSize(5, 5), Qt::red, "jpeg"));
        settings.loadWithoutFile();
        TFormRes holder;
        holder.FormCreate();
        for (const QString& name : TFormRes::ImageNames())
            QVERIFY(isBuiltIn(holder, name));
    }
};

QTEST_MAIN(TestFormRes)
#include "tst_formres.moc"
