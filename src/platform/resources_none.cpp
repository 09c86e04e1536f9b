// An empty resource table: the program built without any embedded archive,
// and code that links the platform layer without a program around it.
#include "platform/resource_table.h"

extern "C" const ResourceEntry velmora_resources[] = {
    {nullptr, nullptr, nullptr, nullptr},
};
