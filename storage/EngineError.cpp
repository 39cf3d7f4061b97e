#include "storage/EngineError.h"

namespace storage {

EngineError::EngineError(int number, const QString& message)
    : std::runtime_error(message.toStdString())
    , number_(number)
    , message_(message) {}

} // namespace storage
