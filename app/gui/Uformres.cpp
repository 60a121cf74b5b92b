#include "app/gui/Uformres.h"

#include "app/core/Uexception.h"
#include "app/core/Uglobalvar.h"

#include <QDir>
#include <QFileInfo>
#include <QImageReader>

#include <system_error>

TFormRes* FormRes = nullptr;

namespace {

struct BuiltIn
{
    const char* name;
    const char* file;
};

// The holder's pictures in order, with the built-in artwork of each.
const BuiltIn kBuiltIns[] = {
    {"ImgBGMain", "ImgBGMain.jpg"},
    {"ImgFrameBG", "ImgFrameBG.jpg"},
    {"ImgBtnN", "ImgBtnN.bmp"},
    {"ImgBtnH", "ImgBtnH.bmp"},
    {"ImgBtnD", "ImgBtnD.bmp"},
    {"ImgBGProgress", "ImgBGProgress.jpg"},
    {"ImgTutorial", "ImgTutorial.jpg"},
    {"ImgBGAutorun", "ImgBGAutorun.jpg"},
    {"ImgBtnSetupWizardN", "ImgBtnSetupWizardN.bmp"},
    {"ImgBtnSetupWizardD", "ImgBtnSetupWizardD.bmp"},
    {"ImgBtnUGN", "ImgBtnUGN.bmp"},
    {"ImgBtnUGD", "ImgBtnUGD.bmp"},
    {"ImgBtnProductRegN", "ImgBtnProductRegN.bmp"},
    {"ImgBtnProductRegD", "ImgBtnProductRegD.bmp"},
    {"ImgBtnExitN", "ImgBtnExitN.bmp"},
    {"ImgBtnExitD", "ImgBtnExitD.bmp"},
};

// Settings paths may be written with backslashes, as on the home platform.
QString nativePath(QString path)
{
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path;
}

// File names in the settings were written for a file system that ignores case: a name that does
// not match exactly takes the entry of the folder that matches it without regard to case.
QString resolvePath(const QString& base, const QString& relative)
{
    QString path = base;
    const QStringList parts = relative.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    for (const QString& part : parts) {
        if (!path.endsWith(QLatin1Char('/')))
            path += QLatin1Char('/');
        QString next = path + part;
        if (part != QLatin1String(".") && part != QLatin1String("..") && !QFileInfo::exists(next)) {
            const QStringList entries = QDir(path).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
            for (const QString& entry : entries) {
                if (entry.compare(part, Qt::CaseInsensitive) == 0) {
                    next = path + entry;
                    break;
                }
            }
        }
        path = next;
    }
    if (relative.endsWith(QLatin1Char('/')) && !path.endsWith(QLatin1Char('/')))
        path += QLatin1Char('/');
    return path;
}

QByteArray formatOfExtension(const QString& suffix)
{
    const QString ext = suffix.toLower();
    if (ext == QLatin1String("bmp") || ext == QLatin1String("dib"))
        return "bmp";
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg") || ext == QLatin1String("jpe") || ext == QLatin1String("jfif"))
        return "jpeg";
    if (ext == QLatin1String("png"))
        return "png";
    if (ext == QLatin1String("gif"))
        return "gif";
    return QByteArray();
}

} // namespace

static void initSkinResources()
{
    // The artwork lives in a static library: make sure its resources are linked and registered.
    static const bool done = [] {
        Q_INIT_RESOURCE(skin);
        return true;
    }();
    Q_UNUSED(done);
}

TFormRes::TFormRes(QObject* owner)
    : QObject(owner)
{
    setObjectName(QStringLiteral("FormRes"));
}

TFormRes::~TFormRes()
{
    // A picture still being decoded is waited for: its thread reads the holder's artwork.
    for (const std::shared_future<QImage>& pending : std::as_const(m_pending))
        pending.wait();
    if (FormRes == this)
        FormRes = nullptr;
}

const QStringList& TFormRes::ImageNames()
{
    static const QStringList names = [] {
        QStringList list;
        for (const BuiltIn& image : kBuiltIns)
            list.append(QString::fromLatin1(image.name));
        return list;
    }();
    return names;
}

// Reads built-in artwork. It is ours and its type is known from its name (baseline JPEG or 24-bit
// bitmap): the reader is told the type, so no other picture reader is loaded to guess it.
template <class Read>
static auto readBuiltIn(const QString& name, Read read) -> decltype(read(std::declval<QImageReader&>()))
{
    initSkinResources();
    for (const BuiltIn& image : kBuiltIns) {
        if (name != QLatin1String(image.name))
            continue;
        const QString file = QString::fromLatin1(image.file);
        QImageReader reader(QStringLiteral(":/skin/") + file, formatOfExtension(QFileInfo(file).suffix()));
        reader.setAutoDetectImageFormat(false);
        reader.setDecideFormatFromContent(false);
        return read(reader);
    }
    return {};
}

QImage TFormRes::DecodeBuiltIn(const QString& name)
{
    return readBuiltIn(name, [](QImageReader& reader) { return reader.read(); });
}

QSize TFormRes::ImageSize(const QString& name) const
{
    const auto found = m_images.constFind(name);
    if (found != m_images.constEnd())
        return found->size();
    return readBuiltIn(name, [](QImageReader& reader) { return reader.size(); });
}

QPixmap TFormRes::BuiltInImage(const QString& name)
{
    // Decoded once: every page button asks for its built-in face when it is created.
    // Kept as images: pixmaps must not outlive the application object.
    static QHash<QString, QImage> cache;
    auto cached = cache.constFind(name);
    if (cached == cache.constEnd()) {
        if (!ImageNames().contains(name))
            return QPixmap();
        cached = cache.insert(name, DecodeBuiltIn(name));
    }
    return QPixmap::fromImage(*cached);
}

QPixmap TFormRes::LoadPictureFile(const QString& path)
{
    const QFileInfo info(path);
    const QByteArray format = formatOfExtension(info.suffix());
    if (format.isEmpty() || !QImageReader::supportedImageFormats().contains(format))
        throw EGraphicsError(QStringLiteral("Unknown picture file extension (.%1)").arg(info.suffix()));
    QImageReader reader(path, format);
    // The type follows from the extension; a file whose contents are of another type is refused.
    reader.setDecideFormatFromContent(false);
    reader.setAutoDetectImageFormat(false);
    const QImage image = reader.read();
    if (image.isNull())
        throw EGraphicsError(QStringLiteral("Cannot read the picture file %1: %2").arg(QDir::toNativeSeparators(path), reader.errorString()));
    return QPixmap::fromImage(image);
}

void TFormRes::FormCreate()
{
    CIniRun run(GlobalVar.Ini.get());
    QString dir = resolvePath(GlobalVar.ExeDir, nativePath(GlobalVar.ReadString(QStringLiteral("Product"), QStringLiteral("Res_Path"), QString())));
    if (!dir.endsWith(QLatin1Char('/')))
        dir += QLatin1Char('/');
    if (!QFileInfo(dir).isDir())
        return;
    for (const QString& name : ImageNames()) {
        const QString value = GlobalVar.ReadString(QStringLiteral("FormRes_TImage"), name, QString());
        if (value.isEmpty())
            continue;
        const QString path = resolvePath(dir, nativePath(value));
        if (!QFileInfo(path).isFile())
            continue;
        // A picture that cannot be read stops the loading here: the pictures replaced so far stay.
        m_images.insert(name, LoadPictureFile(path));
    }
}

void TFormRes::Prefetch(const QString& name)
{
    if (m_images.contains(name) || m_pending.contains(name) || !ImageNames().contains(name))
        return;
    // The artwork is registered here, on the interface thread, before the worker reads it.
    initSkinResources();
    try {
        m_pending.insert(name, std::async(std::launch::async, [name] { return DecodeBuiltIn(name); }).share());
    } catch (const std::system_error&) {
        // No thread to be had: the picture is decoded when first asked for, as without this.
    }
}

QPixmap TFormRes::Image(const QString& name) const
{
    const auto found = m_images.constFind(name);
    if (found != m_images.constEnd())
        return *found;
    if (!ImageNames().contains(name))
        return QPixmap();
    // A built-in picture is decoded when a window first asks for it (or taken from its early
    // decoding), once, and shared by every window that shows it.
    const auto pending = m_pending.constFind(name);
    const QImage image = pending != m_pending.constEnd() ? pending->get() : DecodeBuiltIn(name);
    m_pending.remove(name);
    const QPixmap picture = QPixmap::fromImage(image);
    m_images.insert(name, picture);
    return picture;
}

bool TFormRes::IsDecoded(const QString& name) const
{
    return m_images.contains(name);
}
