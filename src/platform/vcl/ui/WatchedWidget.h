#pragma once
// The widget an application-wide event filter is shown. Such a filter sees the events of every
// object of the program, the web engine's among them, and some of the engine's classes (the
// items that show a page) are built without run-time type information. The sanitizer's check
// of a member call reads an object's class from that information, so asking such an object
// whether it is a widget (qobject_cast<QWidget*>) is reported as a call on an object of no known
// type, although it is a sound QObject. WatchedWidget asks those objects through their meta-object
// instead, and every other object through qobject_cast and its check, so that a stale or wrong
// pointer handed to a filter still shows.

class QObject;
class QWidget;

namespace vcl {

// `watched` as a widget, or null when it is none (or null).
QWidget* WatchedWidget(QObject* watched);

} // namespace vcl
