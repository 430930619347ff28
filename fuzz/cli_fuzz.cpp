// The command line: any argument vector either decodes into a command or
// stops with help, a version or a usage error whose text renders.
#include "args/internal.hpp"
#include "fuzz_input.hpp"
#include "main/cli/cli.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace plonte;
    static const args::Command root = build_cli();

    // Arguments are separated by NUL bytes, as in the kernel's argument block.
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    std::vector<std::string_view> argv{"plonte"};
    while (!rest.empty()) {
        auto cut = rest.find('\0');
        argv.push_back(rest.substr(0, cut));
        if (cut == std::string_view::npos) break;
        rest.remove_prefix(cut + 1);
    }

    auto matches = args::parse(root, argv);
    if (!matches) {
        const args::Stop& stop = matches.error();
        fuzz::check(!args::render(stop, false).empty(), "empty stop text");
        (void)args::render(stop, true);
        int status = args::exit_status(stop);
        fuzz::check(status == 0 || status == 2, "stop status");
        return 0;
    }
    auto cli = decode_cli(std::move(*matches));
    fuzz::check(cli.has_value(), "a parse the definition allows did not decode");
    return 0;
}
