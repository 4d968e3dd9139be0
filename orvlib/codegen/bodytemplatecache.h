#pragma once

#include "codegen/bodytemplate.h"
#include "optional.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace orv {

class ModuleType;

/// The inlined bodies of the modules of each composite type, written from a
/// template of the type's body (BodyTemplate) from the type's third module on.
/// The first is generated and measured; the second, when the first was small
/// enough, is recorded and written from the template it gives; a type whose
/// bodies reported anything (on standard error) gets no template, so that
/// every report is made again. Templates stay within limits: a larger body,
/// or one past the total, is generated each time.
class BodyTemplateCache {
public:
    struct Limits {
        /// The largest first body that is recorded, in bytes.
        std::size_t perTemplate = std::size_t(4) << 20;
        /// All templates kept together, in bytes.
        std::size_t total = std::size_t(16) << 20;
    };

    /// Writes to `os` what `genBody(os)` would write, with `idCounter` the
    /// next identifier's number, counting it on past the identifiers drawn.
    /// Precondition: that text depends on the counter and on `type` alone,
    /// and genBody draws its identifiers through `idCounter`, marked while
    /// isRecording() (IdSpelling).
    void write(const ModuleType& type, std::int64_t& idCounter, std::string_view idPrefix, std::ostream& os,
               const std::function<void(std::ostream&)>& genBody);

    /// Whether a body is being recorded: identifiers are marked then.
    bool isRecording() const { return m_recordings > 0; }

    /// The bodies being written made a report: their types get no template.
    void noteReport();

    void setLimits(Limits limits) { m_limits = limits; }

private:
    struct Entry {
        optional<BodyTemplate> bodyTemplate;
        bool seen = false;
        // The size of the first body, when the stream could tell it.
        optional<std::uint64_t> firstSize;
        bool recordable = true;
    };
    class OpenBody;

    void measure(Entry& entry, std::ostream& os, const std::function<void(std::ostream&)>& genBody);
    void record(Entry& entry, std::int64_t& idCounter, std::string_view idPrefix, std::ostream& os,
                const std::function<void(std::ostream&)>& genBody);
    bool fitsLimits(const Entry& entry) const;

    std::unordered_map<const ModuleType*, Entry> m_entries;
    // The bodies being written, innermost last.
    std::vector<Entry*> m_open;
    int m_recordings = 0;
    std::size_t m_heldSize = 0;
    Limits m_limits;
};

} // namespace orv
