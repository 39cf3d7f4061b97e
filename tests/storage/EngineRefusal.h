#pragma once

#include "storage/EngineError.h"

#include <QString>

#include <functional>

// What an engine call refused: its error's number (0 when it did not fail) and message.
struct EngineRefusal {
    int number = 0;
    QString message;
};

inline EngineRefusal refusalOf(const std::function<void()>& action) {
    try {
        action();
    } catch (const storage::EngineError& error) {
        return {error.number(), error.message()};
    }
    return {};
}

inline int errorOf(const std::function<void()>& action) {
    return refusalOf(action).number;
}
