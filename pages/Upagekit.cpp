#include "pages/Upagekit.h"

#include "app/gui/Uformres.h"
#include "controls/Uimage.h"
#include "controls/Utrifacebtn.h"

#include <QComboBox>
#include <QGroupBox>
#include <QLabel>

TImage* CreatePageBackground(QWidget* page)
{
    auto* image = new TImage(page);
    image->setObjectName(QStringLiteral("ImgBG"));
    image->setGeometry(0, 0, 600, 323);
    return image;
}

TTrifaceBtn* CreatePageButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds)
{
    auto* button = new TTrifaceBtn(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setFocusPolicy(Qt::NoFocus);
    button->setGeometry(bounds);
    // As laid out: the built-in face first, then the shape, so the button takes the face's outline.
    button->setFace(TFormRes::BuiltInImage(QStringLiteral("ImgBtnN")));
    button->setAutoShape(true);
    button->setTransColor(QColor(255, 0, 255));
    return button;
}

void ApplyButtonSkin(TTrifaceBtn* button)
{
    if (!FormRes || !button)
        return;
    button->setFace(FormRes->Image(QStringLiteral("ImgBtnN")));
    button->setFaceOver(FormRes->Image(QStringLiteral("ImgBtnH")));
    button->setFaceDown(FormRes->Image(QStringLiteral("ImgBtnD")));
}

void ApplyPageSkin(TImage* background, std::initializer_list<TTrifaceBtn*> buttons)
{
    if (FormRes && background)
        background->setPicture(FormRes->Image(QStringLiteral("ImgFrameBG")));
    for (TTrifaceBtn* button : buttons)
        ApplyButtonSkin(button);
}

QGroupBox* CreatePageGroup(QWidget* page, const char* name, const QString& title)
{
    auto* group = new QGroupBox(title, page);
    const QString objectName = QString::fromLatin1(name);
    group->setObjectName(objectName);
    group->setGeometry(24, 16, 553, 257);
    group->setStyleSheet(QStringLiteral("QGroupBox#%1 { background: white; }").arg(objectName));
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
