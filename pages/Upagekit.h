#pragma once
// The parts every wizard page is made of: the skinned background and the Exit, Back and Next
// buttons at their fixed places, wired to the wizard's commands; and the shaped buttons the
// launcher shares with the pages.

#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <initializer_list>
#include <utility>

class QPixmap;
class QWidget;
class TImage;
class TTrifaceBtn;

// The page background picture at (0, 0, 600, 323).
TImage* CreatePageBackground(QWidget* page);

// A button drawn from a picture and cut to its outline (fuchsia is transparent), as laid out: the
// face first, then the shape, so the button takes the face's size and outline.
TTrifaceBtn* CreateShapedButton(QWidget* parent, const char* name, const QPixmap& face, const QRect& bounds);
// A page button: shaped by the built-in page face, with a caption (also its accessible name); the
// keyboard reaches it with Tab after the page's own fields, a mouse click leaves the focus alone.
TTrifaceBtn* CreatePageButton(QWidget* parent, const char* name, const QString& caption, const QRect& bounds);

// The three standard buttons of a page.
constexpr QRect kBtnExitRect{24, 288, 85, 21};
constexpr QRect kBtnBackRect{389, 288, 85, 21};
constexpr QRect kBtnNextRect{492, 288, 85, 21};

struct PageButtons
{
    TTrifaceBtn* BtnExit;
    TTrifaceBtn* BtnBack;
    TTrifaceBtn* BtnNext;
};

// How a page's forward button is named and captioned ("BtnNext", "Next" on most pages).
struct NextButton
{
    const char* name;
    const char* caption;
};
constexpr NextButton kNextButton{"BtnNext", "Next"};

// Creates Exit, Back and Next on the page, in that order, and connects them: Exit asks the wizard
// to confirm leaving; Back and Next ask it to move back or on. A page whose Next or Back does its
// own work passes a handler instead, which posts the command itself when the work allows.
PageButtons CreatePageButtons(QWidget* page, std::function<void()> onNext = {}, std::function<void()> onBack = {},
                              NextButton next = kNextButton);

// The shown forward button (Next, Configure, Login) of a page or of its shown sub-page, or none.
TTrifaceBtn* ForwardButton(QWidget* page);
// A page about to be hidden gives up the keyboard focus, so the focus does not pass along the
// window's chain to whatever control follows (the next page's Exit, as often as not).
void ReleaseFocus(QWidget* page);
// A page just shown takes the keyboard focus unless it took it itself: its first field in Tab
// order (a group of choices by its chosen one), or its forward button when it has no field, or
// else its first button. Only once the keyboard has moved the focus in the window.
void FocusFirstField(QWidget* page);

// The normal, hover and pressed faces of a button from the skin pictures of those names.
void SkinButton(TTrifaceBtn* button, const QString& normal, const QString& over, const QString& down);
// The faces of a page button from the skin.
void ApplyButtonSkin(TTrifaceBtn* button);
// Shows the skin picture of the image name in `image`, decoded when the image is first shown; with
// AutoSize the image takes `size` at once.
void ShowSkinPicture(TImage* image, const QString& name, const QSize& size = QSize());
// Background and the normal, hover and pressed faces of the given buttons from the skin.
void ApplyPageSkin(TImage* background, std::initializer_list<TTrifaceBtn*> buttons);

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

class QLineEdit;

// Every character of a password box shows as "*", whatever the style would draw.
void ShowPasswordAsStars(QLineEdit* edit);

class QRadioButton;

// The caption of an input field, right-aligned at the left of the group box (32, top, 121, 13).
QLabel* CreateFieldCaption(QWidget* parent, const char* name, const QString& text, int top);
// A word-wrapped explanation, its text from the top left of its place.
QLabel* CreateNote(QWidget* parent, const char* name, const QString& text, const QRect& bounds);
// One choice of a group of radio buttons.
QRadioButton* CreateChoice(QWidget* parent, const char* name, const QString& text, const QRect& bounds);
// A one-line edit box taking at most maxLength characters.
QLineEdit* CreateEdit(QWidget* parent, const char* name, const QRect& bounds, int maxLength);
