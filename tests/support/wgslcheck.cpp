/*
 * Turns shaders into WGSL modules with a compute entry point, has a Python script run them in a
 * browser, and reads back what it reports. Jobs and results pass as two JSON files in a temporary
 * directory, and the script's exit status decides whether the results are read at all. Both lists
 * of shaders go through withEntryPoint, so a shader that is only compiled has the same text as one
 * that is run. The entry point, the "values" number of a job and the decoding of its heights have
 * to agree on how many floats a point takes.
 */
#include "support/wgslcheck.h"

#include "support/runorv.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <cstdint>
#include <cstring>
#include <fstream>

namespace orvtest {

namespace {

void writeString(rapidjson::Writer<rapidjson::StringBuffer>& writer, const std::string& text)
{
    writer.String(text.data(), static_cast<rapidjson::SizeType>(text.size()));
}

// Each invocation computes the height at one point of the grid, and with the
// gradient its two components beside it.
std::string withEntryPoint(const WgslGrid& grid)
{
    // Without a function to call, the shader goes out unchanged and has no entry point, so it can
    // be compiled but not dispatched.
    if (grid.functionName.empty())
        return grid.shader;
    // The buffers' names start with orvTest to keep apart from the shader's own. Invocations come
    // in groups of 8 by 8, so a size that is no multiple of 8 has some beyond the grid; they
    // return before they write.
    const std::string callerStart =
        grid.shader +
        "\nstruct OrvTestGrid { origin: vec2<f32>, spacing: f32, size: u32 }\n"
        "@group(0) @binding(0) var<storage, read_write> orvTestHeights: array<f32>;\n"
        "@group(0) @binding(1) var<uniform> orvTestGrid: OrvTestGrid;\n"
        "@compute @workgroup_size(8, 8)\n"
        "fn main(@builtin(global_invocation_id) id: vec3<u32>) {\n"
        "  if (id.x >= orvTestGrid.size || id.y >= orvTestGrid.size) { return; }\n"
        "  let position = orvTestGrid.origin + (vec2<f32>(f32(id.x), f32(id.y)) + 0.5) * orvTestGrid.spacing;\n"
        "  var height: f32;\n  ";
    // Three floats a point, row after row: at size 256, column 2 of row 1 starts at 3 * (256 + 2)
    // = 774.
    if (grid.gradient)
        return callerStart + "var gradient: vec2<f32>;\n  " + grid.functionName +
               "(position, &height, &gradient);\n"
               "  let point = 3u * (id.y * orvTestGrid.size + id.x);\n"
               "  orvTestHeights[point] = height;\n"
               "  orvTestHeights[point + 1u] = gradient.x;\n"
               "  orvTestHeights[point + 2u] = gradient.y;\n"
               "}\n";
    return callerStart + grid.functionName +
           "(position, &height);\n"
           "  orvTestHeights[id.y * orvTestGrid.size + id.x] = height;\n"
           "}\n";
}

// Gathers six bits a character and takes off a byte whenever eight are there. "AACAPw==" gives the
// bytes 00 00 80 3F, which is 1.0f on a little-endian machine.
std::vector<float> decodeHeights(const std::string& base64)
{
    static const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::vector<std::uint8_t> bytes;
    std::uint32_t bits = 0;
    int count = 0;
    for (const char c : base64) {
        const std::size_t value = alphabet.find(c);
        // Skips padding and line breaks.
        if (value == std::string::npos)
            continue;
        // At most 12 bits are pending here; older ones shift out of the top harmlessly, as the
        // cast to a byte drops what lies above.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        count += 6;
        if (count >= 8) {
            count -= 8;
            bytes.push_back(static_cast<std::uint8_t>(bits >> count));
        }
    }
    std::vector<float> heights(bytes.size() / 4);
    // An empty vector's data() may be null, which memcpy must not be given.
    if (!heights.empty())
        std::memcpy(heights.data(), bytes.data(), heights.size() * 4);
    return heights;
}

std::vector<WgslOutcome> readOutcomes(const rapidjson::Value& list, bool withHeights)
{
    std::vector<WgslOutcome> outcomes;
    for (const rapidjson::Value& entry : list.GetArray()) {
        WgslOutcome outcome;
        // A grid's entry is an object with "errors" and "heights", a validated module's just the
        // array of errors.
        const rapidjson::Value& errors = withHeights ? entry["errors"] : entry;
        for (const rapidjson::Value& error : errors.GetArray())
            outcome.errors.emplace_back(error.GetString(), error.GetStringLength());
        if (withHeights)
            outcome.heights = decodeHeights(entry["heights"].GetString());
        outcomes.push_back(std::move(outcome));
    }
    return outcomes;
}

} // namespace

WgslBrowserRun runWgslInBrowser(const std::vector<WgslGrid>& validated, const std::vector<WgslGrid>& grids)
{
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    writer.StartObject();
    writer.Key("modules");
    writer.StartArray();
    for (const WgslGrid& shader : validated)
        writeString(writer, withEntryPoint(shader));
    writer.EndArray();
    writer.Key("grids");
    writer.StartArray();
    for (const WgslGrid& grid : grids) {
        writer.StartObject();
        writer.Key("code");
        writeString(writer, withEntryPoint(grid));
        writer.Key("origin");
        writer.StartArray();
        writer.Double(grid.originX);
        writer.Double(grid.originY);
        writer.EndArray();
        writer.Key("spacing");
        writer.Double(grid.spacing);
        writer.Key("size");
        writer.Uint(grid.size);
        writer.Key("values");
        writer.Uint(grid.gradient ? 3 : 1);
        writer.EndObject();
    }
    writer.EndArray();
    writer.EndObject();

    const TempDirectory directory;
    const std::string jobs = directory.path() + "/jobs.json";
    const std::string results = directory.path() + "/results.json";
    // The temporary stream closes at the end of this statement, so the file is complete before the
    // script starts.
    std::ofstream(jobs, std::ios::binary) << buffer.GetString();
    const RunResult run = runShell(shellQuoted(ORV_PYTHON) + " " + shellQuoted(ORV_WGSL_BROWSER) + " " +
                                   shellQuoted(jobs) + " " + shellQuoted(results));
    WgslBrowserRun outcome;
    if (run.status != 0) {
        outcome.failure = run.out + run.err;
        // Exit status 2 is how the script reports a missing browser, driver or selenium.
        outcome.missing = run.status == 2;
        return outcome;
    }
    rapidjson::Document document;
    document.Parse(readText(results).c_str());
    if (document.HasParseError() || !document.IsObject()) {
        outcome.failure = "unreadable results";
        return outcome;
    }
    outcome.validated = readOutcomes(document["modules"], false);
    outcome.grids = readOutcomes(document["grids"], true);
    return outcome;
}

} // namespace orvtest
