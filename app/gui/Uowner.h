#pragma once
// Ownership of controls. A window or a page owns every control created on it, wherever the
// control is parented (inside a group box too), in creation order; a page or frame inside a window
// owns its own controls. The text and layout loaders and the page loops walk ownership.
//
// How it is recorded:
// - A window, page or frame that owns controls calls MarkOwner(this) in its constructor, before it
//   creates any control. From then on every object created below it (parented to it, or to a
//   container inside it) is stamped with a program-wide creation number.
// - OwnedComponents(owner) is the depth-first walk of the owner's children in creation order: each
//   child is listed, then, unless that child is an owner itself, the components inside it. Non-widget
//   components (timers, actions) are listed too. The walk descends only into plain containers
//   (group boxes, plain widgets and frames, and widgets marked with MarkContainer); the insides of
//   compound controls (a list's header and scroll bars, an edit's parts) are not components.
// - Raising or lowering a control (which reorders Qt's children) does not change the order.

#include <QList>

class QObject;
class QWidget;

// Marks a window, page or frame as owning the controls created on it.
void MarkOwner(QWidget* owner);
bool IsOwner(const QObject* object);

// Marks a widget of a kind not listed above as a container whose children belong to its owner.
void MarkContainer(QWidget* container);
bool IsContainer(const QObject* object);

// Components directly owned by owner, in creation order (nested owners are listed, not entered).
QList<QObject*> OwnedComponents(const QObject* owner);

// The creation number of an object created under an owner (0 for objects created elsewhere).
quint64 CreationNumber(const QObject* object);
