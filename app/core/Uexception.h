#pragma once
// The one kind of failure that travels as an exception: a graphics error (an unreadable picture, a
// window shape that cannot be made). It is reported by the program's standard error box.

#include <QByteArray>
#include <QString>

#include <exception>

class EGraphicsError : public std::exception
{
public:
    explicit EGraphicsError(const QString& message)
        : m_message(message)
        , m_utf8(message.toUtf8())
    {
    }
    const char* what() const noexcept override { return m_utf8.constData(); }
    QString message() const { return m_message; }

private:
    QString m_message;
    QByteArray m_utf8;
};
