#pragma once
// Objects of classes compiled without run-time type information, as the web engine builds some
// of the objects an application-wide event filter sees. Their parent deletes them, as the
// engine's own objects are deleted by the engine: a delete in code that checks types would read
// the type information they lack.

class QObject;
class QWidget;

QObject* NewObjectWithoutTypeInfo(QObject& parent);
QWidget* NewWidgetWithoutTypeInfo(QWidget& parent);
