#include "app/usage.h"

#include <cstdio>

std::string version_text(const Edition& edition, long records, const std::string& file, const std::string& config) {
    std::string text = "velmora " VELMORA_VERSION "\n";
    if (file.empty() && !edition.archived) {
        text += "catalogue: no readable archive\n";
    } else {
        text += "catalogue: " + edition_text(edition, records);
        if (!file.empty()) text += ", from " + file + (edition.utf8 ? " (UTF-8)" : "");
        text += "\n";
    }
    return config.empty() ? text : text + "config: " + config + "\n";
}
