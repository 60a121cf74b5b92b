#include "pages/Uframeipeditrect.h"

#include "app/gui/Uutilitygui.h"
#include "app/gui/Uowner.h"
#include "controls/Centeredit.h"
#include "controls/Uimage.h"

#include <QApplication>
#include <QKeyEvent>
#include <QPainter>
#include <QRegularExpressionValidator>

namespace {

constexpr int kWidth = 116;
constexpr int kHeight = 21;
const QColor kEnabledBox(0xFF, 0xFF, 0xFF);
const QColor kDisabledBox(0xC0, 0xC0, 0xC0);

// The control's two faces: a sunken box with a dot between neighbouring octets.
QPixmap MakeFace(const QColor& fill)
{
    QPixmap face(kWidth, kHeight);
    face.fill(fill);
    QPainter painter(&face);
    painter.setPen(QColor(0x7F, 0x9D, 0xB9));
    painter.drawRect(0, 0, kWidth - 1, kHeight - 1);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0x33, 0x33, 0x33));
    for (int i = 0; i < 3; ++i)
        painter.drawRect(26 + 28 * i, 13, 2, 2);
    return face;
}

// The leading run of decimal digits of a text.
QString DigitPrefix(const QString& text)
{
    int n = 0;
    while (n < text.size() && text.at(n) >= QLatin1Char('0') && text.at(n) <= QLatin1Char('9'))
        ++n;
    return text.left(n);
}

} // namespace

TFrameIPEditRect::TFrameIPEditRect(QWidget* parent)
    : QFrame(parent)
{
    MarkOwner(this);
    setFrameShape(QFrame::NoFrame);
    resize(kWidth, kHeight);
    setFocusPolicy(Qt::NoFocus); // the boxes take the focus; Tab reaches the first of them

    ImgEnableBG = new TImage(this);
    ImgEnableBG->setObjectName(QStringLiteral("ImgEnableBG"));
    ImgEnableBG->setGeometry(0, 0, kWidth, kHeight);
    ImgEnableBG->setPicture(MakeFace(kEnabledBox));
    ImgDisableBG = new TImage(this);
    ImgDisableBG->setObjectName(QStringLiteral("ImgDisableBG"));
    ImgDisableBG->setGeometry(0, 0, kWidth, kHeight);
    ImgDisableBG->setPicture(MakeFace(kDisabledBox));
    ImgDisableBG->hide();

    static const QRegularExpression digits(QStringLiteral("[0-9]*"));
    for (int i = 0; i < 4; ++i) {
        auto* box = new TCenterEdit(this);
        box->setObjectName(QStringLiteral("EdtOctet%1").arg(i + 1));
        // Centred where the control's layout puts its boxes (every 28 pixels), but wide enough for
        // three digits of the dialog font and inside the frame's border.
        box->setGeometry(3 + 28 * i, 2, 20, 17);
        box->setFrame(false);
        box->setMaxLength(3);
        box->setValidator(new QRegularExpressionValidator(digits, box));
        box->setTextMargins(0, 0, 0, 0);
        box->setContentsMargins(0, 0, 0, 0);
        // No padding: a narrow box has no room for the style's margins around three digits. The
        // box is see-through: the face behind it gives it the colour of the control's state.
        SetStyleSheetWhenShown(box, QStringLiteral("QLineEdit { padding: 0px; margin: 0px; border: none; background: transparent; }"));
        box->installEventFilter(this);
        connect(box, &QLineEdit::textChanged, this, [this, box] { BoxChange(box); });
        m_boxes.append(box);
    }
    connect(qApp, &QApplication::focusChanged, this, &TFrameIPEditRect::FocusFocusChanged);
}

int TFrameIPEditRect::OctetValue(const QString& text)
{
    const QString number = DigitPrefix(text);
    if (number.isEmpty())
        return 0;
    // At most three digits fit a box, but a text set by the program may be longer: any run of
    // digits worth 256 or more counts as 255, however long.
    if (number.size() > 3)
        return 255;
    bool ok = false;
    const int value = number.toInt(&ok);
    if (!ok)
        return 0;
    return value >= 256 ? 255 : value;
}

void TFrameIPEditRect::SetAddress(const QString& text)
{
    const QStringList parts = text.split(QLatin1Char('.'));
    for (int i = 0; i < m_boxes.size(); ++i)
        // Cleaned before it is set: a box holds three characters, and a longer number set as it is
        // would be cut to its first three digits instead of being capped at 255.
        m_boxes[i]->setText(i < parts.size() ? CleanOctet(parts.at(i)) : QString());
}

QString TFrameIPEditRect::GetAddress() const
{
    bool allEmpty = true;
    for (TCenterEdit* box : m_boxes)
        allEmpty = allEmpty && box->text().isEmpty();
    if (allEmpty)
        return QString();
    QStringList octets;
    for (TCenterEdit* box : m_boxes)
        octets.append(QString::number(OctetValue(box->text())));
    return octets.join(QLatin1Char('.'));
}

QString TFrameIPEditRect::GetOctet(int index) const
{
    if (index < 1 || index > m_boxes.size())
        return QString();
    return m_boxes.at(index - 1)->text();
}

void TFrameIPEditRect::SetEnabled(bool enabled)
{
    ImgEnableBG->setVisible(enabled);
    ImgDisableBG->setVisible(!enabled);
    setEnabled(enabled);
}

QString TFrameIPEditRect::CleanOctet(const QString& text)
{
    if (text.isEmpty())
        return text;
    const QString result = DigitPrefix(text);
    if (!result.isEmpty() && OctetValue(result) == 255 && result != QLatin1String("255"))
        return QStringLiteral("255");
    return result;
}

void TFrameIPEditRect::BoxChange(TCenterEdit* box)
{
    const QString text = box->text();
    const QString result = CleanOctet(text);
    if (result != text) {
        box->setText(result); // runs this handler once more, which then finds nothing to change
        box->setCursorPosition(result.size());
        box->deselect();
    }
}

TCenterEdit* TFrameIPEditRect::Neighbour(TCenterEdit* box, int step) const
{
    const int at = m_boxes.indexOf(box) + step;
    return at >= 0 && at < m_boxes.size() ? m_boxes.at(at) : nullptr;
}

bool TFrameIPEditRect::BoxKeyDown(TCenterEdit* box, int key, Qt::KeyboardModifiers modifiers)
{
    if (modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
        return false;
    if (box->hasSelectedText())
        return false;
    TCenterEdit* target = nullptr;
    int caret = 0;
    if (key == Qt::Key_Left && box->cursorPosition() == 0) {
        target = Neighbour(box, -1);
        caret = target ? int(target->text().size()) : 0;
    } else if (key == Qt::Key_Right && box->cursorPosition() == box->text().size()) {
        target = Neighbour(box, +1);
        caret = 0;
    }
    if (target) {
        target->setFocus(Qt::OtherFocusReason);
        target->deselect();
        target->setCursorPosition(caret);
    }
    return false; // the arrow still reaches the box it was pressed in, where it changes nothing
}

bool TFrameIPEditRect::BoxKeyPress(TCenterEdit* box, const QString& text, int key)
{
    if (text == QLatin1String(".")) {
        if (!box->hasSelectedText() && box->cursorPosition() > 0) {
            if (TCenterEdit* next = Neighbour(box, +1))
                next->setFocus(Qt::TabFocusReason);
        }
        return true; // a dot is never part of a box
    }
    if (key == Qt::Key_Backspace) {
        if (!box->text().isEmpty())
            return false;
        if (TCenterEdit* previous = Neighbour(box, -1)) {
            previous->setFocus(Qt::OtherFocusReason);
            previous->deselect();
            previous->setCursorPosition(previous->text().size());
        }
        return true;
    }
    if (text.size() == 1 && text.at(0).isDigit() && text.at(0).unicode() < 128 && !box->hasSelectedText()
        && box->text().size() >= 2 && box->cursorPosition() == box->text().size()) {
        // The digit completes this box; the next one takes the focus with its text selected, as
        // when tabbing into it.
        box->insert(text);
        if (TCenterEdit* next = Neighbour(box, +1))
            next->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

bool TFrameIPEditRect::eventFilter(QObject* watched, QEvent* event)
{
    auto* box = qobject_cast<TCenterEdit*>(watched);
    if (box && m_boxes.contains(box) && event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right)
            return BoxKeyDown(box, key->key(), key->modifiers());
        if (!(key->modifiers() & (Qt::ControlModifier | Qt::AltModifier)))
            return BoxKeyPress(box, key->text(), key->key());
    }
    return QFrame::eventFilter(watched, event);
}

bool TFrameIPEditRect::Contains(const QWidget* widget) const
{
    return widget && (widget == this || isAncestorOf(widget));
}

void TFrameIPEditRect::FocusFocusChanged(QWidget* old, QWidget* now)
{
    const bool wasIn = Contains(old);
    const bool isIn = Contains(now);
    if (!wasIn && isIn)
        emit entered();
    else if (wasIn && !isIn && now) // the window losing the focus is not the control losing it
        FrameExit();
}

void TFrameIPEditRect::FrameExit()
{
    bool allEmpty = true;
    for (TCenterEdit* box : m_boxes)
        allEmpty = allEmpty && box->text().isEmpty();
    if (!allEmpty) {
        for (TCenterEdit* box : m_boxes) {
            const QString value = QString::number(OctetValue(box->text()));
            if (box->text() != value)
                box->setText(value);
        }
    }
    emit exited();
}
