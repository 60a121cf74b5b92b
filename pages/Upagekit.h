#pragma once
// The parts every wizard page is made of: the skinned background and the Exit, Back and Next
// buttons at their fixed places.

#include <QRect>
#include <QString>

#include <initializer_list>
#include <utility>

class QWidget;
class TImage;
class TTrifaceBtn;

// The page background picture at (0, 0, 600, 323).
TImage* CreatePageBackground(QWidget* page);
// A page button: shaped by its face (fuchsia is transparent), never a tab stop.
TTrifaceBtn* CreatePageButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds);
// The three standard buttons of a page.
constexpr QRect kBtnExitRect{24, 288, 85, 21};
constexpr QRect kBtnBackRect{389, 288, 85, 21};
constexpr QRect kBtnNextRect{492, 288, 85, 21};

// Background and the normal, hover and pressed faces of the given buttons from the skin.
void ApplyPageSkin(TImage* background, std::initializer_list<TTrifaceBtn*> buttons);
// The faces of a page button from the skin.
void ApplyButtonSkin(TTrifaceBtn* button);

class QGroupBox;
class QLabel;

// The white group box every page's content sits in, at (24, 16, 553, 257), with an optional caption.
QGroupBox* CreatePageGroup(QWidget* page, const char* name, const QString& title = QString());
// A caption or value label at its fixed place.
QLabel* CreateLabel(QWidget* parent, const char* name, const QString& text, const QRect& bounds);

class QComboBox;

// A select-only drop-down list at its fixed place.
QComboBox* CreateCombo(QWidget* parent, const char* name, const QRect& bounds);
// Replaces the items of a list: display text and the value each item stands for.
void FillCombo(QComboBox* combo, std::initializer_list<std::pair<QString, int>> items);
// The value of the selected item, or fallback when none is selected.
int SelectedValue(const QComboBox* combo, int fallback);
