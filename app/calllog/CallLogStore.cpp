/*
 * path_ and table_ are declared first, so both exist when startupMessage_ is built.
 */
#include "app/calllog/CallLogStore.h"

#include <utility>

CallLogStore::CallLogStore(std::string programFolder)
    : path_(std::move(programFolder) + kCallLogFileName), startupMessage_(OpenCallLogAtStartup(table_, path_)) {}
