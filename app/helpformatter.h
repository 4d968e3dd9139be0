#pragma once

#include <CLI/CLI.hpp>

#include <string>

namespace orv {

/// Lays out `orv --help` as the command's own text: the usage lines it is
/// given, each option with the name of its value and nothing of CLI11's own
/// notation (no value counts, type names, Needs: or Excludes:), and each
/// description wrapped to the width of a terminal beside the option.
class HelpFormatter : public CLI::Formatter {
public:
    explicit HelpFormatter(std::string usage);

    std::string make_usage(const CLI::App* app, std::string name) const override;
    std::string make_option_opts(const CLI::Option* option) const override;
    std::string make_option_desc(const CLI::Option* option) const override;

private:
    std::string m_usage;
};

} // namespace orv
