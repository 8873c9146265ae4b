#pragma once

#include <QString>

#include <exception>

namespace quorvane {

// The one error type of the program. Operations raise it with the exact text that the error
// box shows; the handlers let it pass, and the window's guard around each event's handler
// (TForm1::guarded) ends that handler and shows the text.
class Error : public std::exception {
public:
    explicit Error(QString message) : message_(std::move(message)), utf8_(message_.toUtf8()) {}
    const QString& message() const noexcept { return message_; }
    const char* what() const noexcept override { return utf8_.constData(); }

private:
    QString message_;
    QByteArray utf8_;
};

} // namespace quorvane
