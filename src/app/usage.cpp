/*
 * Builds the version report as text whose lines each end in a line feed, so the pieces join by
 * plain appending.
 */
#include "app/usage.h"

#include <cstdio>

std::string version_text(const Edition& edition, long records, const std::string& file, const std::string& extended,
                         const std::string& config) {
    std::string text = "velmora " VELMORA_VERSION "\n";
    // An empty file name is not enough to say there is no catalogue: an edition with archived set
    // still gets its line, just without the ", from" part.
    if (file.empty() && !edition.archived) {
        text += "catalogue: no readable archive\n";
    } else {
        text += "catalogue: " + edition_text(edition, records);
        if (!file.empty()) text += ", from " + file + (edition.utf8 ? " (UTF-8)" : "");
        text += "\n";
    }
    text += extended;
    return config.empty() ? text : text + "config: " + config + "\n";
}

std::string extended_version_text(const ExtendedSource& source, long lines) {
    if (source.from == ExtendedSource::From::none) return "extended: none\n";
    std::string text = "extended: " + edition_text(source.edition, lines);
    if (source.from == ExtendedSource::From::embedded) return text + " (embedded)\n";
    return text + ", from " + source.path + (source.edition.utf8 ? " (UTF-8)" : "") + "\n";
}
