#pragma once

#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QWidget;

namespace platform {

// Buttons and icons of a message box, numbered as the program's messages name them.
enum class Buttons { Ok = 0, YesNo = 4 };
enum class Icon { None = 0, Critical = 16, Question = 32, Exclamation = 48, Information = 64 };

// The answers a message box returns.
constexpr int AnswerOk = 1;
constexpr int AnswerYes = 6;
constexpr int AnswerNo = 7;

// Modal message and input boxes.
class Prompter {
public:
    virtual ~Prompter() = default;
    // A box without a title of its own is titled "Calvora". Returns AnswerOk, AnswerYes or
    // AnswerNo.
    virtual int message(const QString& text, Buttons buttons = Buttons::Ok, Icon icon = Icon::None,
                        const QString& title = {}) = 0;
    // Returns the text typed, empty on Cancel.
    virtual QString input(const QString& title, const QString& prompt) = 0;
};

// The current date and time.
class Clock {
public:
    virtual ~Clock() = default;
    virtual QDateTime now() const = 0;
};

// A printer fed line by line; the document goes out at endDocument().
class LinePrinter {
public:
    virtual ~LinePrinter() = default;
    // Prints one line starting at a print column (1 is the left margin, a column is an average
    // character wide). Returns false when the printer cannot take it.
    virtual bool printLine(const QString& text, int column) = 0;
    virtual bool endDocument() = 0;
    // Why the last line or the document was refused, in French, as a phrase to follow a colon.
    virtual QString failureReason() const = 0;
};

// The help viewer over a help file.
class HelpEngine {
public:
    virtual ~HelpEngine() = default;
    // Shows the topic of a keyword; a keyword with no topic shows the index.
    virtual void showTopic(const QString& helpFile, const QString& keyword, QWidget* owner) = 0;
    // Offers the keyword search, starting from a partial text.
    virtual void searchKeyword(const QString& helpFile, const QString& partial, QWidget* owner) = 0;
};

// Hands a target (mail or web address) to the desktop.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void open(const QString& target) = 0;
};

// Everything the windows take from outside, built by main() with the real ones and by a test
// with its own.
struct Services {
    QString programFolder; // the folder of the executable; every data path starts here
    std::unique_ptr<Prompter> prompter;
    std::unique_ptr<Clock> clock;
    std::unique_ptr<LinePrinter> printer;
    std::unique_ptr<HelpEngine> help;
    std::unique_ptr<Shell> shell;
    // Ends the process at once, running no window's close handler. A test replaces it with one
    // that records the call and returns, so callers always return right after calling it.
    std::function<void()> endProgram;
};

// The real services of the program.
std::unique_ptr<Services> makeRealServices(const QString& programFolder);

// The device of serial port n (1 to 4): $CALVORA_COMn when set, else COMn on Windows and
// /dev/ttyS(n-1) elsewhere.
QString serialPortName(int n);

} // namespace platform
