/*
 * Stands in for the program's platform services in tests. ScriptedPrompter, RecordingPrinter and
 * RecordingHelp append each request to public lists, and ScriptedPrompter answers from queued
 * scripts. TestServices builds a platform::Services that owns these doubles, and keeps plain
 * pointers to them so that a test can script and inspect them once ownership has moved.
 */
#include "TestServices.h"

namespace testing {

int ScriptedPrompter::message(const QString& text, platform::Buttons buttons, platform::Icon icon,
                              const QString& title) {
    const ShownMessage shown{text, buttons, icon,
                             title.isEmpty() ? QStringLiteral("Calvora") : title};
    // The box is recorded before onMessage runs, so the callback already finds it in messages.
    messages << shown;
    if (onMessage)
        onMessage(shown);
    // Answers are taken from the front. With two queued, the first two boxes get them in order,
    // and the third falls back to the default.
    if (!answers.isEmpty())
        return answers.takeFirst();
    // When the script is empty, a Yes/No box gets Yes and any other button set gets Ok.
    return buttons == platform::Buttons::YesNo ? platform::AnswerYes : platform::AnswerOk;
}

QString ScriptedPrompter::input(const QString& title, const QString& prompt) {
    // Title "Nom" with prompt "Entrez" is recorded as "Nom|Entrez".
    inputPrompts << (title + QLatin1Char('|') + prompt);
    return inputAnswers.isEmpty() ? QString() : inputAnswers.takeFirst();
}

bool RecordingPrinter::printLine(const QString& text, int column) {
    // A failing printer neither records the line nor accepts it.
    if (failing)
        return false;
    lines << PrintedLine{text, column};
    return true;
}

bool RecordingPrinter::endDocument() {
    // documents counts only the ends that were accepted.
    if (failing || refusingEnd)
        return false;
    ++documents;
    return true;
}

void RecordingHelp::showTopic(const QString& helpFile, const QString& keyword, QWidget*) {
    requests << HelpRequest{HelpRequest::Topic, helpFile, keyword};
}

void RecordingHelp::searchKeyword(const QString& helpFile, const QString& partial, QWidget*) {
    requests << HelpRequest{HelpRequest::Search, helpFile, partial};
}

TestServices::TestServices(const QString& programFolder)
    : services(std::make_unique<platform::Services>()) {
    services->programFolder = programFolder;
    auto ownPrompter = std::make_unique<ScriptedPrompter>();
    auto ownClock = std::make_unique<FixedClock>();
    auto ownPrinter = std::make_unique<RecordingPrinter>();
    auto ownHelp = std::make_unique<RecordingHelp>();
    auto ownShell = std::make_unique<RecordingShell>();
    // The pointers are taken before the moves empty the unique_ptrs. They stay valid as long as
    // services owns the objects.
    prompter = ownPrompter.get();
    clock = ownClock.get();
    printer = ownPrinter.get();
    help = ownHelp.get();
    shell = ownShell.get();
    services->prompter = std::move(ownPrompter);
    services->clock = std::move(ownClock);
    services->printer = std::move(ownPrinter);
    services->help = std::move(ownHelp);
    services->shell = std::move(ownShell);
    // The lambda holds this, so this TestServices must stay at its address for as long as
    // endProgram may be called.
    services->endProgram = [this] {
        ++endCalls;
    };
}

} // namespace testing
