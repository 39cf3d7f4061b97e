#pragma once

#include "platform/Services.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace testing {

// One message box as the program showed it.
struct ShownMessage {
    QString text;
    platform::Buttons buttons;
    platform::Icon icon;
    QString title; // "Calvora" when the caller gave none
};

// Answers message boxes from a script and records every one shown. With the script empty, a
// Yes/No box is answered "Oui" and an OK box "OK".
class ScriptedPrompter : public platform::Prompter {
public:
    int message(const QString& text, platform::Buttons buttons, platform::Icon icon,
                const QString& title) override;
    QString input(const QString& title, const QString& prompt) override;

    QList<ShownMessage> messages;
    QList<int> answers;       // consumed in order by message()
    QStringList inputAnswers; // consumed in order by input()
    QStringList inputPrompts;
    // Run while a box is "open", e.g. to check what the program shows behind it.
    std::function<void(const ShownMessage&)> onMessage;
};

class FixedClock : public platform::Clock {
public:
    QDateTime now() const override { return current; }
    QDateTime current = QDateTime(QDate(2000, 1, 3), QTime(14, 5, 9));
};

struct PrintedLine {
    QString text;
    int column;
};

class RecordingPrinter : public platform::LinePrinter {
public:
    bool printLine(const QString& text, int column) override;
    bool endDocument() override;
    QString failureReason() const override { return reason; }
    QList<PrintedLine> lines;
    int documents = 0;
    bool failing = false;     // refuses every line and the end of the document
    bool refusingEnd = false; // takes the lines, refuses the end of the document
    QString reason = QStringLiteral("l'imprimante ne répond pas");
};

struct HelpRequest {
    enum Kind { Topic, Search } kind;
    QString file;
    QString keyword;
};

class RecordingHelp : public platform::HelpEngine {
public:
    void showTopic(const QString& helpFile, const QString& keyword, QWidget* owner) override;
    void searchKeyword(const QString& helpFile, const QString& partial, QWidget* owner) override;
    QList<HelpRequest> requests;
};

class RecordingShell : public platform::Shell {
public:
    void open(const QString& target) override { targets << target; }
    QStringList targets;
};

// Services made of the doubles above, over a program folder. endProgram records the call.
struct TestServices {
    explicit TestServices(const QString& programFolder);
    std::unique_ptr<platform::Services> services;
    ScriptedPrompter* prompter;
    FixedClock* clock;
    RecordingPrinter* printer;
    RecordingHelp* help;
    RecordingShell* shell;
    int endCalls = 0;
};

} // namespace testing
