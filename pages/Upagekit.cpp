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
    TTrifaceBtn* button = CreateShapedButton(parent, name, FormRes ? FormRes->Image(face) : TFormRes::BuiltInImage(face), bounds);
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus);
    return button;
}

PageButtons CreatePageButtons(QWidget* page, std::function<void()> onNext, std::function<void()> onBack, NextButton next)
{
    PageButtons buttons{};
    buttons.BtnExit = CreatePageButton(page, "BtnExit", QStringLiteral("Exit"), kBtnExitRect);
    buttons.BtnBack = CreatePageButton(page, "BtnBack", QStringLiteral("Back"), kBtnBackRect);
    buttons.BtnNext = CreatePageButton(page, next.name, QString::fromLatin1(next.caption), kBtnNextRect);
    if (!onNext)
        onNext = [] { TFrameBase::PostWizardCmd(WIZCMD_NEXT); };
    if (!onBack)
        onBack = [] { TFrameBase::PostWizardCmd(WIZCMD_BACK); };
    QObject::connect(buttons.BtnExit, &QAbstractButton::clicked, page, [] { TFrameBase::PostWizardCmd(WIZCMD_EXIT); });
    QObject::connect(buttons.BtnBack, &QAbstractButton::clicked, page, std::move(onBack));
    QObject::connect(buttons.BtnNext, &QAbstractButton::clicked, page, std::move(onNext));
    return buttons;
}

void SkinButton(TTrifaceBtn* button, const QString& normal, const QString& over, const QString& down)
{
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
    if (!combo || combo->currentIndex() < 0)
        return fallback;
    bool ok = false;
    const int value = combo->currentData().toInt(&ok);
    return ok ? value : fallback;
}

namespace {

class StarPasswordStyle : public QProxyStyle
{
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget, QStyleHintReturn* data) const override
    {
        if (hint == SH_LineEdit_PasswordCharacter)
            return '*';
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

} // namespace

void ShowPasswordAsStars(QLineEdit* edit)
{
    auto* style = new StarPasswordStyle;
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
