#pragma once
// The per-window overrides of the settings file: captions and column headers (LoadTexts), and
// positions, sizes and visibility (LoadLayout), applied to the components an owner owns. Both hold
// the settings lock for their whole run; without settings nothing changes, except that group-box
// captions always gain a blank at each end.

#include <QString>

class QWidget;

// Texts from section: the caption of a top-level owner (key: its object name), then the text of
// every owned label, check box, panel, push button, radio button and menu item (key: its object
// name), list view columns (key "%s_Col%d"), group-box captions (padded with blanks). Owned pages
// and frames are not entered: each loads its own texts.
void LoadTexts(QWidget* owner, const QString& section);

// Layout from the sections prefix + "_CtrlPos" (left, top, width, height) and prefix + "_Visible"
// (shown or hidden), keyed by the component's object name. An owned page or frame gets its own
// layout first, with the prefix "%s_%s" (prefix, its name).
void LoadLayout(QWidget* owner, const QString& prefix);

// Sets a control's position and size as the layout loader does (shaped buttons keep their face
// size).
void SetControlBounds(QWidget* control, int left, int top, int width, int height);
