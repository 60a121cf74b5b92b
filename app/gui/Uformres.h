#pragma once
// The skin holder: the sixteen pictures of the program (window backgrounds and button faces),
// built in and replaceable by picture files named in section [FormRes_TImage] of the settings file.
// Every window and page copies the pictures it needs from here when it is created or initialised.

#include <QHash>
#include <QObject>
#include <QPixmap>
#include <QStringList>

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
};

// The one holder, created by the start-up code before any window.
extern TFormRes* FormRes;
