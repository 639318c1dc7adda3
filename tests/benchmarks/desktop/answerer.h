// The bare shell's channel object. It has a header of its own so that Qt's moc reads it there, as it reads
// the program's own objects, and the shell's source includes no generated file.
#pragma once

#include <QObject>
#include <QString>

/// Answers every call with an empty object, as quickly as a channel can.
class Answerer : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;
    Q_INVOKABLE QString invoke(const QString& /*command*/) { return QStringLiteral("{}"); }
};
