/*
 * Chooses, for each body asked for, between generating it, recording it and copying it from a
 * template. Each type has an Entry that moves from unseen to measured and then, if it stays
 * recordable and within the limits, to holding a template. Bodies nest, so the stack of open
 * entries and the count of recordings are shared by all levels, and OpenBody keeps both in step
 * with the scope in which genBody runs.
 */
#include "codegen/bodytemplatecache.h"

#include "codegen/textbuffer.h"

#include <ostream>
#include <utility>

namespace orv {

// A body being written, for as long as it is: reports during it reach its
// entry, and a recording marks the identifiers.
class BodyTemplateCache::OpenBody {
public:
    OpenBody(BodyTemplateCache& cache, Entry& entry, bool recording) : m_cache(cache), m_recording(recording)
    {
        m_cache.m_open.push_back(&entry);
        m_cache.m_recordings += m_recording ? 1 : 0;
    }
    ~OpenBody()
    {
        // Removes this body's own entry because nested bodies close before the one around them.
        m_cache.m_open.pop_back();
        m_cache.m_recordings -= m_recording ? 1 : 0;
    }
    OpenBody(const OpenBody&) = delete;
    OpenBody& operator=(const OpenBody&) = delete;

private:
    BodyTemplateCache& m_cache;
    bool m_recording;
};

void BodyTemplateCache::write(const ModuleType& type, std::int64_t& idCounter, std::string_view idPrefix,
                              std::ostream& os, const std::function<void(std::ostream&)>& genBody)
{
    // The reference stays valid while genBody adds entries for nested types: an unordered_map does
    // not move its elements when it grows.
    Entry& entry = m_entries[&type];
    if (entry.bodyTemplate) {
        // Inside an outer recording the copied identifiers must be marked too, or the outer
        // template would take them for fixed text.
        entry.bodyTemplate->write(os, idCounter, IdSpelling{idPrefix, isRecording()});
        idCounter += entry.bodyTemplate->getIdCount();
    } else if (entry.seen && fitsLimits(entry))
        record(entry, idCounter, idPrefix, os, genBody);
    else
        measure(entry, os, genBody);
}

void BodyTemplateCache::noteReport()
{
    // A report from a nested body belongs to every body around it as well, since copying any of
    // those would skip it.
    for (Entry* entry : m_open)
        entry->recordable = false;
}

void BodyTemplateCache::measure(Entry& entry, std::ostream& os, const std::function<void(std::ostream&)>& genBody)
{
    const std::streampos start = entry.seen ? std::streampos(-1) : os.tellp();
    {
        const OpenBody open(*this, entry, false);
        genBody(os);
    }
    if (entry.seen)
        return;
    entry.seen = true;
    const std::streampos end = os.tellp();
    // A stream that cannot tell its position leaves firstSize empty, and fitsLimits then keeps the
    // type from being recorded.
    if (start != std::streampos(-1) && end != std::streampos(-1))
        entry.firstSize = static_cast<std::uint64_t>(end - start);
}

void BodyTemplateCache::record(Entry& entry, std::int64_t& idCounter, std::string_view idPrefix, std::ostream& os,
                               const std::function<void(std::ostream&)>& genBody)
{
    const std::int64_t firstId = idCounter;
    // Marked identifiers are longer than drawn ones: room for some more.
    TextBuffer recorded(static_cast<std::size_t>(*entry.firstSize + *entry.firstSize / 4));
    {
        std::ostream recording(&recorded);
        // Numbers and other formatted output must come out as they would on `os`.
        recording.copyfmt(os);
        // Closed before the template is written below, so that isRecording() there speaks of outer
        // recordings alone.
        const OpenBody open(*this, entry, true);
        genBody(recording);
    }
    optional<BodyTemplate> made = BodyTemplate::fromRecording(recorded.take(), firstId, idCounter - firstId);
    if (!made) {
        // Not a text of this body's identifiers alone: generated as it is.
        entry.recordable = false;
        // Winds the counter back so that the second generation draws the same numbers.
        idCounter = firstId;
        measure(entry, os, genBody);
        return;
    }
    made->write(os, firstId, IdSpelling{idPrefix, isRecording()});
    // Checked again because nested bodies may have reported or added templates of their own during
    // genBody.
    if (entry.recordable && m_heldSize + made->getSize() <= m_limits.total) {
        m_heldSize += made->getSize();
        entry.bodyTemplate = std::move(made);
    } else
        entry.recordable = false;
}

bool BodyTemplateCache::fitsLimits(const Entry& entry) const
{
    // With the default limits, a 3 MiB first body is refused once 14 MiB are held, although it is
    // below the 4 MiB for one template.
    return entry.recordable && entry.firstSize && *entry.firstSize <= m_limits.perTemplate &&
           m_heldSize + *entry.firstSize <= m_limits.total;
}

} // namespace orv
