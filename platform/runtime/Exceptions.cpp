/*
 * Turns a rejected list index into an EListError whose text quotes it.
 */
#include "platform/runtime/Exceptions.h"

namespace tavo {

void ListIndexError(long long Index) {
    throw EListError("List index out of bounds (" + std::to_string(Index) + ")");
}

}  // namespace tavo
