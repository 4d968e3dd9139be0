#include "helpformatter.h"

#include <sstream>
#include <utility>

namespace orv {

namespace {

constexpr std::size_t kLineWidth = 80;
constexpr std::size_t kOptionColumnWidth = 24;

/// `text` broken between words into lines of at most `width` characters
/// (a longer word keeps a line of its own), joined by line ends.
std::string wrapWords(const std::string& text, std::size_t width)
{
    std::istringstream words(text);
    std::string wrapped;
    std::size_t lineLength = 0;
    for (std::string word; words >> word;) {
        if (lineLength > 0 && lineLength + 1 + word.size() > width) {
            wrapped += '\n';
            lineLength = 0;
        } else if (lineLength > 0) {
            wrapped += ' ';
            ++lineLength;
        }
        wrapped += word;
        lineLength += word.size();
    }
    return wrapped;
}

} // namespace

HelpFormatter::HelpFormatter(std::string usage)
    : m_usage(std::move(usage))
{
    column_width(kOptionColumnWidth);
    label("Positionals", "Arguments");
}

std::string HelpFormatter::make_usage(const CLI::App*, std::string) const
{
    return m_usage;
}

std::string HelpFormatter::make_option_opts(const CLI::Option* option) const
{
    // A flag takes no value, and a positional argument is its own value.
    if (option->get_positional() || option->get_type_size() == 0)
        return "";
    return " " + option->get_type_name();
}

std::string HelpFormatter::make_option_desc(const CLI::Option* option) const
{
    return wrapWords(option->get_description(), kLineWidth - kOptionColumnWidth);
}

} // namespace orv
