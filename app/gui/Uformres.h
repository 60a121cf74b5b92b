#pragma once
// The skin holder: the sixteen pictures of the program (window backgrounds and button faces),
// built in and replaceable by picture files named in section [FormRes_TImage] of the settings file.
// Every window and page copies the pictures it needs from here when it is created or initialised.

#include <QHash>
#include <QImage>
#include <QObject>
#include <QPixmap>
#include <QStringList>

#include <future>

class TFormRes : public QObject
{
    Q_OBJECT

public:
    // Starts with the built-in pictures (decoded when first asked for); the replacements are
    // loaded by FormCreate.
    explicit TFormRes(QObject* owner = nullptr);
    ~TFormRes() override;

    // Loads the replacement pictures named in the settings, in the order of ImageNames(). A file
    // that exists but cannot be read as a picture throws EGraphicsError; the pictures replaced before
    // it stay replaced, the later ones keep their built-in picture.
    void FormCreate();

    // A copy of the picture of the image name; an empty picture for an unknown name. A built-in
    // picture is decoded on the first request for it.
    QPixmap Image(const QString& name) const;
    // The size of the picture of the image name, without decoding a built-in one.
    QSize ImageSize(const QString& name) const;
    // Whether the holder has the picture in memory yet (a replacement, or a built-in asked for).
    bool IsDecoded(const QString& name) const;
    // Starts decoding the built-in picture of the image name on a worker thread, for a window that
    // shows it soon: the interface thread goes on building windows meanwhile, and Image() takes the
    // result (waiting for it if need be). Nothing happens for a replaced, decoded or unknown name.
    void Prefetch(const QString& name);

    // The image names in holder order; they are also the keys of [FormRes_TImage].
    static const QStringList& ImageNames();
    // The built-in picture of the image name (the program's own artwork).
    static QPixmap BuiltInImage(const QString& name);
    // Loads a picture file, its type following from its extension (bitmap, JPEG, PNG and the other
    // types the system reads); throws EGraphicsError when the file cannot be read as that type.
    static QPixmap LoadPictureFile(const QString& path);

private:
    static QImage DecodeBuiltIn(const QString& name);

    // Replacements from FormCreate, and the built-in pictures decoded so far.
    mutable QHash<QString, QPixmap> m_images;
    // Built-in pictures being decoded by Prefetch; a pixmap is made of each on the interface
    // thread when it is asked for.
    mutable QHash<QString, std::shared_future<QImage>> m_pending;
};

// The one holder, created by the start-up code before any window.
extern TFormRes* FormRes;
