/*
 * Builds and skins the standard widgets of the wizard pages and moves the keyboard focus as pages
 * change. The create functions make bare controls at fixed places with object names; the skin
 * pictures from FormRes are put on later through ApplyPageSkin, and background pictures are
 * fetched only when shown. CreatePageButtons marks Next with a property that ForwardButton looks
 * for, and FocusFirstField falls back on that button. The focus helpers touch only widgets inside
 * the page they are given.
 */
#include "pages/Upagekit.h"

#include "app/gui/Uutilitygui.h"
#include "app/gui/Uformres.h"
#include "app/gui/Uframebase.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QProxyStyle>
#include <QRadioButton>

TImage* CreatePageBackground(QWidget* page)
{
    auto* image = new TImage(page);
    image->setObjectName(QStringLiteral("ImgBG"));
    // Fixed at 600 by 323; the page buttons at y 288 sit on it.
    image->setGeometry(0, 0, 600, 323);
    return image;
}

TTrifaceBtn* CreateShapedButton(QWidget* parent, const char* name, const QPixmap& face, const QRect& bounds)
{
    auto* button = new TTrifaceBtn(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(bounds);
    button->setFace(face);
    button->setAutoShape(true);
    button->setTransColor(QColor(255, 0, 255));
    return button;
}

TTrifaceBtn* CreatePageButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds)
{
    // The face the skin gives it when its page is initialised: the same picture then, so the
    // button is not shaped twice.
    const QString face = QStringLiteral("ImgBtnN");
    // FormRes may not exist yet when pages are built, so the built-in image of the same name is
    // used then.
    TTrifaceBtn* button = CreateShapedButton(parent, name, FormRes ? FormRes->Image(face) : TFormRes::BuiltInImage(face), bounds);
    button->setText(caption);
    // Reached with Tab only: a click does not take the focus, so the pages look as before to a
    // user of the mouse.
    button->setFocusPolicy(Qt::TabFocus);
    return button;
}

namespace {
// Marks the button that moves a page on, for Return pressed anywhere on the page.
const char* const kForwardProperty = "qlmPageForward";
} // namespace

// findChildren searches all descendants, so a sub-page's forward button is found too; hidden ones
// are skipped, so a hidden sub-page's button is never returned.
TTrifaceBtn* ForwardButton(QWidget* page)
{
    if (!page)
        return nullptr;
    const QList<TTrifaceBtn*> buttons = page->findChildren<TTrifaceBtn*>();
    for (TTrifaceBtn* button : buttons) {
        if (button->property(kForwardProperty).toBool() && button->isVisible())
            return button;
    }
    return nullptr;
}

void ReleaseFocus(QWidget* page)
{
    if (!page)
        return;
    // Focus held elsewhere in the window is left alone.
    QWidget* focus = page->window()->focusWidget();
    if (focus && page->isAncestorOf(focus))
        focus->clearFocus();
}

void FocusFirstField(QWidget* page)
{
    if (!page || !page->isVisible())
        return;
    QWidget* window = page->window();
    // Worked with the mouse, the page looks as it always did: no caret appears in a box the user
    // has not chosen.
    if (!window->testAttribute(Qt::WA_KeyboardFocusChange))
        return;
    QWidget* focus = window->focusWidget();
    // The page already placed the focus inside itself, so it is kept.
    if (focus && focus->isVisible() && page->isAncestorOf(focus))
        return;
    QWidget* field = nullptr;
    // Walks the window's focus chain from the window itself: the first widget of the page that is
    // visible, enabled, takes Tab focus and is not a page button.
    for (QWidget* w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain()) {
        if (!page->isAncestorOf(w) || !w->isVisible() || !w->isEnabled() || !(w->focusPolicy() & Qt::TabFocus)
            || qobject_cast<TTrifaceBtn*>(w))
            continue;
        field = w;
        break;
    }
    // An unchecked choice gives way to the checked one among its parent's direct children, so Tab
    // lands on the selected option rather than the first in the chain.
    if (auto* choice = qobject_cast<QRadioButton*>(field); choice && !choice->isChecked()) {
        const QList<QRadioButton*> group = choice->parentWidget()->findChildren<QRadioButton*>(Qt::FindDirectChildrenOnly);
        for (QRadioButton* other : group) {
            if (other->isChecked() && other->isVisible() && other->isEnabled())
                field = other;
        }
    }
    // With no field, the forward button is taken, but only while enabled.
    if (!field) {
        TTrifaceBtn* forward = ForwardButton(page);
        if (forward && forward->isEnabled())
            field = forward;
    }
    // A page without fields or forward button (the success page) offers its first button, Exit.
    for (QWidget* w = window->nextInFocusChain(); !field && w && w != window; w = w->nextInFocusChain()) {
        if (page->isAncestorOf(w) && w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus))
            field = w;
    }
    if (field)
        field->setFocus(Qt::OtherFocusReason);
}

PageButtons CreatePageButtons(QWidget* page, std::function<void()> onNext, std::function<void()> onBack, NextButton next)
{
    // Value-initialised, so all three pointers start null.
    PageButtons buttons{};
    buttons.BtnExit = CreatePageButton(page, "BtnExit", QStringLiteral("Exit"), kBtnExitRect);
    buttons.BtnBack = CreatePageButton(page, "BtnBack", QStringLiteral("Back"), kBtnBackRect);
    buttons.BtnNext = CreatePageButton(page, next.name, QString::fromLatin1(next.caption), kBtnNextRect);
    buttons.BtnExit->setAccessibleDescription(QStringLiteral("Leaves the setup wizard"));
    buttons.BtnBack->setAccessibleDescription(QStringLiteral("Goes back to the previous page"));
    buttons.BtnNext->setAccessibleDescription(QStringLiteral("Goes on to the next page"));
    buttons.BtnNext->setProperty(kForwardProperty, true);
    // Empty handlers are replaced by ones that only post the wizard command.
    if (!onNext)
        onNext = [] { TFrameBase::PostWizardCmd(WIZCMD_NEXT); };
    if (!onBack)
        onBack = [] { TFrameBase::PostWizardCmd(WIZCMD_BACK); };
    // The page is the context object, so each connection goes when the page is destroyed.
    QObject::connect(buttons.BtnExit, &QAbstractButton::clicked, page, [] { TFrameBase::PostWizardCmd(WIZCMD_EXIT); });
    QObject::connect(buttons.BtnBack, &QAbstractButton::clicked, page, std::move(onBack));
    QObject::connect(buttons.BtnNext, &QAbstractButton::clicked, page, std::move(onNext));
    return buttons;
}

void SkinButton(TTrifaceBtn* button, const QString& normal, const QString& over, const QString& down)
{
    // Without FormRes the button keeps the face it was built with.
    if (!FormRes || !button)
        return;
    button->setFace(FormRes->Image(normal));
    button->setFaceOver(FormRes->Image(over));
    button->setFaceDown(FormRes->Image(down));
}

void ApplyButtonSkin(TTrifaceBtn* button)
{
    SkinButton(button, QStringLiteral("ImgBtnN"), QStringLiteral("ImgBtnH"), QStringLiteral("ImgBtnD"));
}

void ShowSkinPicture(TImage* image, const QString& name, const QSize& size)
{
    if (!FormRes || !image)
        return;
    // Asked of the holder when the picture is first shown: the windows are all built at start, and
    // most pictures are not seen for a while, or never.
    image->setPictureSource([name] { return FormRes ? FormRes->Image(name) : QPixmap(); }, size);
}

void ApplyPageSkin(TImage* background, std::initializer_list<TTrifaceBtn*> buttons)
{
    ShowSkinPicture(background, QStringLiteral("ImgFrameBG"));
    for (TTrifaceBtn* button : buttons)
        ApplyButtonSkin(button);
}

QGroupBox* CreatePageGroup(QWidget* page, const char* name, const QString& title)
{
    auto* group = new QGroupBox(title, page);
    const QString objectName = QString::fromLatin1(name);
    group->setObjectName(objectName);
    group->setGeometry(24, 16, 553, 257);
    // The selector names this box only, so group boxes nested inside stay unstyled.
    SetStyleSheetWhenShown(group, QStringLiteral("QGroupBox#%1 { background: white; }").arg(objectName));
    return group;
}

QLabel* CreateLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    auto* label = new QLabel(text, parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setGeometry(bounds);
    return label;
}

QComboBox* CreateCombo(QWidget* parent, const char* name, const QRect& bounds)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(false);
    combo->setGeometry(bounds);
    return combo;
}

void FillCombo(QComboBox* combo, std::initializer_list<std::pair<QString, int>> items)
{
    combo->clear();
    for (const auto& item : items)
        combo->addItem(item.first, item.second);
}

int SelectedValue(const QComboBox* combo, int fallback)
{
    // No selection gives currentIndex -1 and so the fallback.
    if (!combo || combo->currentIndex() < 0)
        return fallback;
    bool ok = false;
    // An item with data 3 from FillCombo gives 3; an item with no int in its data fails the
    // conversion and gives the fallback.
    const int value = combo->currentData().toInt(&ok);
    return ok ? value : fallback;
}

namespace {

class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        // Character code 42, so every hidden character is drawn as a star.
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

void ShowPasswordAsStars(QLineEdit* edit)
{
    auto* style = new StarPasswordStyle;
    // Parented to the edit, so each edit has its own style, deleted with it.
    style->setParent(edit);
    edit->setStyle(style);
    edit->setEchoMode(QLineEdit::Password);
}

QLabel* CreateFieldCaption(QWidget* parent, const char* name, const QString& text, int top)
{
    QLabel* label = CreateLabel(parent, name, text, QRect(32, top, 121, 13));
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return label;
}

QLabel* CreateNote(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    QLabel* label = CreateLabel(parent, name, text, bounds);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    return label;
}

QRadioButton* CreateChoice(QWidget* parent, const char* name, const QString& text, const QRect& bounds)
{
    auto* button = new QRadioButton(text, parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(bounds);
    return button;
}

QLineEdit* CreateEdit(QWidget* parent, const char* name, const QRect& bounds, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QString::fromLatin1(name));
    edit->setGeometry(bounds);
    edit->setMaxLength(maxLength);
    return edit;
}
