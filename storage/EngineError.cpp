/*
 * Stores the number, message and reason; what() returns the message as a standard string.
 */
#include "storage/EngineError.h"

namespace storage {

EngineError::EngineError(int number, const QString& message, const QString& reason)
    : std::runtime_error(message.toStdString())
    , number_(number)
    , message_(message)
    , reason_(reason) {}

} // namespace storage
