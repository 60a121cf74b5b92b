// qlm-userguide: lays out the user guide from its Markdown source and the pictures of the wizard's
// windows, and writes it as a PDF with the toolkit's own PDF writer.
//
// usage: qlm-userguide <source.md> <picture folder> <output.pdf>
//
// Every picture the source names must lie in the picture folder (the build fills it by running the
// screenshot test), so a page that lost its picture stops the build instead of leaving a hole in
// the guide. A second-level heading starts a new sheet; a third-level heading never stays at the
// foot of a sheet while the picture or text below it goes to the next one.

#include <QAbstractTextDocumentLayout>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFragment>
#include <QTextStream>
#include <QUrl>

#include <cmath>
#include <cstdio>

namespace {

const QString kTitle = QStringLiteral("QLM-205WX Wireless Access Point \u2014 User Guide");
const QString kFooter = QStringLiteral("QLM-205WX User Guide");

// Pictures are drawn at this share of their pixel size on a 96-dpi page: a wizard page of 600 x 450
// pixels becomes about 11 x 8 cm, two of them with their text fit one sheet.
constexpr double kPictureScale = 0.7;

int fail(const QString& text)
{
    std::fprintf(stderr, "qlm-userguide: %s\n", qPrintable(text));
    return 1;
}

bool onlyPicture(const QTextBlock& block)
{
    const QString text = block.text().trimmed();
    return !text.isEmpty() && text.count(QChar::ObjectReplacementCharacter) == text.size();
}

// Loads every picture the document names from the folder and sizes it; false names the first
// picture that is missing or unreadable.
bool placePictures(QTextDocument& doc, const QDir& folder, QString* missing, int* count)
{
    struct Picture {
        int position;
        int length;
        QTextImageFormat format;
    };
    QList<Picture> pictures;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            if (fragment.charFormat().isImageFormat())
                pictures.append({fragment.position(), fragment.length(), fragment.charFormat().toImageFormat()});
        }
    }
    for (Picture& picture : pictures) {
        const QString name = picture.format.name();
        const QImage image(folder.filePath(name));
        if (name.isEmpty() || image.isNull()) {
            *missing = folder.filePath(name);
            return false;
        }
        doc.addResource(QTextDocument::ImageResource, QUrl(name), image);
        picture.format.setWidth(std::round(image.width() * kPictureScale));
        picture.format.setHeight(std::round(image.height() * kPictureScale));
        QTextCursor cursor(&doc);
        cursor.setPosition(picture.position);
        cursor.setPosition(picture.position + picture.length, QTextCursor::KeepAnchor);
        cursor.setCharFormat(picture.format);
    }
    *count = int(pictures.size());
    return true;
}

void setBreakBefore(const QTextBlock& block)
{
    QTextCursor cursor(block);
    QTextBlockFormat format = block.blockFormat();
    format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    cursor.setBlockFormat(format);
}

// Headings, pictures and paragraphs get the guide's spacing; every chapter after the first starts
// a sheet of its own.
void shapeBlocks(QTextDocument& doc)
{
    bool firstChapter = true;
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        QTextBlockFormat format = block.blockFormat();
        const int level = format.headingLevel();
        if (level == 1) {
            format.setAlignment(Qt::AlignHCenter);
            format.setBottomMargin(18);
        } else if (level == 2) {
            format.setTopMargin(6);
            format.setBottomMargin(8);
            if (!firstChapter)
                format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
            firstChapter = false;
        } else if (level == 3) {
            format.setTopMargin(14);
            format.setBottomMargin(6);
        } else if (onlyPicture(block)) {
            format.setAlignment(Qt::AlignHCenter);
            format.setTopMargin(4);
            format.setBottomMargin(8);
        } else {
            format.setBottomMargin(6);
        }
        QTextCursor(block).setBlockFormat(format);
    }
}

int sheetOf(double y, double sheetHeight)
{
    return int(std::floor(y / sheetHeight));
}

// A third-level heading whose next block (its picture, or its first paragraph) ends on a later
// sheet moves to that sheet. Each move changes the layout below it, so the check starts again from
// the top until nothing moves.
void keepHeadingsWithNext(QTextDocument& doc)
{
    const double sheet = doc.pageSize().height();
    bool moved = true;
    while (moved) {
        moved = false;
        doc.pageCount(); // lays the document out
        QAbstractTextDocumentLayout* layout = doc.documentLayout();
        for (QTextBlock block = doc.begin(); block.isValid() && !moved; block = block.next()) {
            const QTextBlockFormat format = block.blockFormat();
            if (format.headingLevel() != 3 || format.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
                continue;
            const QTextBlock next = block.next();
            if (!next.isValid())
                continue;
            const QRectF heading = layout->blockBoundingRect(block);
            const QRectF following = layout->blockBoundingRect(next);
            if (sheetOf(heading.top(), sheet) != sheetOf(following.bottom() - 1, sheet)) {
                setBreakBefore(block);
                moved = true;
            }
        }
    }
}

} // namespace

int main(int argc, char* argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() != 4)
        return fail(QStringLiteral("usage: qlm-userguide <source.md> <picture folder> <output.pdf>"));
    const QString sourcePath = args.at(1);
    const QDir pictures(args.at(2));
    const QString outputPath = args.at(3);

    QFile source(sourcePath);
    if (!source.open(QIODevice::ReadOnly | QIODevice::Text))
        return fail(QStringLiteral("cannot read %1: %2").arg(sourcePath, source.errorString()));
    const QString markdown = QString::fromUtf8(source.readAll());

    QSaveFile output(outputPath);
    if (!output.open(QIODevice::WriteOnly))
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
    QPdfWriter writer(&output);
    writer.setPageSize(QPageSize(QPageSize::A4));
    writer.setPageMargins(QMarginsF(20, 18, 20, 14), QPageLayout::Millimeter);
    writer.setResolution(300);
    writer.setTitle(kTitle);
    writer.setCreator(QStringLiteral("qlm-userguide"));

    QTextDocument doc;
    QFont body(QStringLiteral("DejaVu Sans"));
    body.setPointSizeF(10);
    doc.setDefaultFont(body);
    doc.setDocumentMargin(0);
    doc.setMarkdown(markdown, QTextDocument::MarkdownDialectGitHub);
    // Laid out for the writer itself: fonts and pictures take their printed size, and the sheets
    // below are the writer's pages less a line for the page number.
    doc.documentLayout()->setPaintDevice(&writer);
    QFont footerFont(body);
    footerFont.setPointSizeF(8);
    const QFontMetricsF footerMetrics(footerFont, &writer);
    const double footerSpace = footerMetrics.height() * 2.5;
    const QSizeF sheet(writer.width(), writer.height() - footerSpace);
    doc.setPageSize(sheet);

    QString missing;
    int pictureCount = 0;
    if (!placePictures(doc, pictures, &missing, &pictureCount))
        return fail(QStringLiteral("picture missing or unreadable: %1").arg(missing));
    shapeBlocks(doc);
    keepHeadingsWithNext(doc);

    QPainter painter;
    if (!painter.begin(&writer))
        return fail(QStringLiteral("cannot start the PDF writer on %1").arg(outputPath));
    const int pages = doc.pageCount();
    for (int page = 0; page < pages; ++page) {
        if (page > 0)
            writer.newPage();
        painter.save();
        const QRectF clip(0, page * sheet.height(), sheet.width(), sheet.height());
        painter.translate(0, -clip.top());
        painter.setClipRect(clip);
        QAbstractTextDocumentLayout::PaintContext context;
        context.clip = clip;
        doc.documentLayout()->draw(&painter, context);
        painter.restore();

        painter.setFont(footerFont);
        painter.setPen(QColor(0x55, 0x55, 0x55));
        const QRectF footer(0, writer.height() - footerMetrics.height(), writer.width(), footerMetrics.height());
        painter.drawText(footer, Qt::AlignLeft | Qt::AlignVCenter, kFooter);
        painter.drawText(footer, Qt::AlignRight | Qt::AlignVCenter,
                         QStringLiteral("Page %1 of %2").arg(page + 1).arg(pages));
    }
    if (!painter.end() || !output.commit())
        return fail(QStringLiteral("cannot write %1: %2").arg(outputPath, output.errorString()));
    std::printf("%s: %d pages, %d pictures\n", qPrintable(QDir::toNativeSeparators(outputPath)), pages, pictureCount);
    return 0;
}
