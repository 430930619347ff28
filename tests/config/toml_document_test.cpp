// The format-preserving settings document: the TOML test corpus, the exact
// text after each edit, and the spelling of written values.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "config/config.hpp"
#include "config/toml_document.hpp"
#include "config/toml_scan.hpp"
#include "support/cpu_cost.hpp"
#include "support/read_file.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

namespace fs = std::filesystem;
using test_support::read_file;

// The toml-test cases kept in the repository, as listed by the suite. A
// missing list or listed file fails the test that asked for it.
std::vector<fs::path> corpus_files(const std::string& prefix) {
    const fs::path dir = fs::path(PLONTE_TEST_DATA) / "toml-test";
    std::vector<fs::path> out;
    // Each line of the list is a path relative to the corpus folder. Only lines under the prefix
    // that end in .toml are kept.
    std::ifstream list(dir / "files-toml-1.0.0");
    // The test carries on after this failure. The loop then reads nothing and returns an empty
    // list.
    if (!list) ADD_FAILURE() << "cannot read " << (dir / "files-toml-1.0.0");
    for (std::string line; std::getline(list, line);) {
        if (!line.starts_with(prefix) || !line.ends_with(".toml")) continue;
        if (!fs::is_regular_file(dir / line)) ADD_FAILURE() << "missing " << (dir / line);
        // A listed file that is missing is still returned after its failure is recorded.
        out.push_back(dir / line);
    }
    return out;
}

// Counts UTF-8 characters by stepping over the length of each decoded sequence. Report columns
// count characters, not bytes, so the caret checks compare against this count.
std::size_t characters(std::string_view text) {
    std::size_t count = 0;
    for (std::size_t pos = 0; pos < text.size(); pos += decode_utf8_at(text, pos).length) ++count;
    return count;
}

TomlDocument parsed(const std::string& text) {
    auto document = TomlDocument::parse(text);
    if (!document) ADD_FAILURE() << "refused: " << document.error().message();
    // On refusal the failure is already recorded. An empty document is returned so the caller can
    // go on to its own checks.
    return document ? *document : TomlDocument();
}

TEST(TomlCorpus, EveryValidFileReadsAndSurvivesAnAddAndRemove) {
    const auto files = corpus_files("valid/");
    // The bound of more than 200 files keeps an empty or misplaced corpus from passing without
    // checking anything.
    ASSERT_GT(files.size(), 200u) << "corpus not found";
    int reshaped = 0;
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = read_file(file);
        auto document = TomlDocument::parse(text);
        ASSERT_TRUE(document.has_value()) << document.error().message();
        EXPECT_EQ(document->text(), text);  // unedited: always byte for byte

        // Setting and then removing the same key should leave the text as it was. The only allowed
        // change is the line-ending rewrite worked out below.
        document->set("bullet-indent", "\"tab\"");
        ASSERT_TRUE(document->contains("bullet-indent"));
        ASSERT_TRUE(document->remove("bullet-indent"));
        // Byte for byte where the written text may be: an edited document
        // ends every key-value and table-header line with a bare line feed,
        // so a CR LF file loses the CR on those lines (and only there), and a
        // last key or header line without a line ending gains one.
        std::string expected = text;
        // Holds the offset of the line ending of every key-value and table-header line in the
        // original text. An offset equal to the text's size stands for a last line with no ending.
        const auto ends = scan_toml_key_line_ends(text);
        // Walks from the back so that erasing a CR never shifts an offset still to be handled. For
        // the same reason, only the last offset can still equal the text's size when it is
        // reached.
        for (auto at = ends.rbegin(); at != ends.rend(); ++at) {
            if (*at == expected.size()) expected += '\n';
            else if (expected[*at] == '\r') expected.erase(*at, 1);
        }
        // Counts the files whose expected text differs from the original. The count is checked
        // against a range after the loop.
        if (expected != text) ++reshaped;
        EXPECT_EQ(document->text(), expected);
        // The CR LF lines that are no key lines (comments, blanks, the
        // inside of multi-line values) still hold their CR.
        EXPECT_EQ(std::count(document->text().begin(), document->text().end(), '\r'),
                  std::count(text.begin(), text.end(), '\r') -
                      std::count_if(ends.begin(), ends.end(),
                                    [&](std::size_t at) { return at < text.size() && text[at] == '\r'; }));
    }
    // Only the few corpus files with CR LF key lines or an open last line
    // are reshaped; everything else comes back unchanged.
    EXPECT_GT(reshaped, 0);
    EXPECT_LT(reshaped, 20);
}

TEST(TomlCorpus, EveryTopLevelKeyCanBeReplacedAndRemoved) {
    // Replacing and removing go through every value and table shape the
    // corpus has; each result must read again with the key changed or gone.
    for (const fs::path& file : corpus_files("valid/")) {
        SCOPED_TRACE(file.string());
        const TomlDocument original = parsed(read_file(file));
        // top_level lists each top-level name once, including tables, arrays of tables and
        // dotted-key groups. So every shape of value in the corpus is replaced and removed here.
        for (const auto& [key, value] : original.top_level()) {
            SCOPED_TRACE(key);
            // Each edit starts from a fresh copy of the parsed original, so one key's change never
            // carries into the next.
            TomlDocument replaced = original;
            replaced.set(key, "\"new\"");
            const auto& entries = replaced.top_level();
            const auto it =
                std::find_if(entries.begin(), entries.end(), [&](const auto& e) { return e.first == key; });
            ASSERT_NE(it, entries.end());
            EXPECT_EQ(it->second.string, "new");
            // A table or dotted group replaced by a single pair still takes one entry per name, so
            // the count does not change.
            EXPECT_EQ(entries.size(), original.top_level().size());

            TomlDocument removed = original;
            ASSERT_TRUE(removed.remove(key));
            EXPECT_FALSE(removed.contains(key));
            // Removal takes the name with all its sub-tables and dotted keys, which leaves exactly
            // one entry fewer.
            EXPECT_EQ(removed.top_level().size() + 1, original.top_level().size());
        }
    }
}

TEST(TomlCorpus, EveryInvalidFileIsRefusedWithAPositionedReport) {
    const auto files = corpus_files("invalid/");
    // Expecting more than 400 files guards against a missing corpus, as with the valid files.
    ASSERT_GT(files.size(), 400u) << "corpus not found";
    // The report has five lines: the position header, an empty gutter, the line number with the
    // quoted line, the gutter with carets, and one description line. The group \3 makes the caret
    // line's gutter match the empty gutter above it.
    const std::regex layout(
        "TOML parse error at line ([0-9]+), column ([0-9]+)\n( +)\\|\n\\1 \\| [^\n]*\n\\3\\| "
        "*\\^+\n[^\n]+\n");
    for (const fs::path& file : files) {
        SCOPED_TRACE(file.string());
        const std::string text = read_file(file);
        auto document = TomlDocument::parse(text);
        ASSERT_FALSE(document.has_value());
        EXPECT_TRUE(std::regex_match(document.error().message(), layout)) << document.error().message();
        // The carets stay over characters of the line shown.
        const TomlParseError& error = document.error();
        // The last caret sits at column plus span minus one and must fall on a character of the
        // quoted line. An empty line still allows one caret at column 1, which is why the bound is
        // at least 1.
        EXPECT_LE(*error.column + error.span - 1, std::max<std::size_t>(characters(error.line_text), 1))
            << error.message();

        // Loading refuses it too; bytes that are not UTF-8 fail as a read.
        auto config = load_base_config(file.string());
        ASSERT_FALSE(config.has_value());
        if (is_valid_utf8(text)) {
            EXPECT_EQ(config.error().message(),
                      "invalid TOML in " + file.string() + ": " + document.error().message());
        } else {
            EXPECT_TRUE(config.error().is<ConfigError::Read>());
        }
    }
}

TEST(TomlParseError, ReportLayout) {
    // report_head holds the first four report lines. The description line after them is left to
    // the parser's own wording.
    struct Case {
        std::string name, text, report_head;
    };
    const std::vector<Case> cases = {
        {"caret under the fault, columns in characters", "a = \"\xC3\xA9\xC3\xA9\" x\n",
         "TOML parse error at line 1, column 10\n  |\n1 | a = \"\xC3\xA9\xC3\xA9\" x\n  |          ^\n"},
        {"gutter grows with the line number", "\n\n\n\n\n\n\n\n\nb = 1\nb = 2\r\n",
         "TOML parse error at line 11, column 5\n   |\n11 | b = 2\n   |     ^\n"},
        {"a control character in the quoted line is shown as a replacement", "a = \"\x01\"\n",
         "TOML parse error at line 1, column 6\n  |\n1 | a = \"\xEF\xBF\xBD\"\n  |      ^\n"},
        {"so is a format character", "a = 1 \xE2\x80\xAE\n",
         "TOML parse error at line 1, column 7\n  |\n1 | a = 1 \xEF\xBF\xBD\n  |       ^\n"},
        {"and a line or paragraph separator, the caret after it still aligned",
         "a = \"\xE2\x80\xA8\xE2\x80\xA9\" x\n",
         "TOML parse error at line 1, column 10\n  |\n1 | a = \"\xEF\xBF\xBD\xEF\xBF\xBD\" x\n  |          "
         "^\n"},
        {"a tab is escaped, the caret moved along", "\tb =\t2 x\n",
         "TOML parse error at line 1, column 8\n  |\n1 | \\tb =\\t2 x\n  |          ^\n"},
        {"a line of megabytes is shown around the fault", std::string(5000, 'k') + " = 1 2\n",
         "TOML parse error at line 1, column 5006\n  |\n1 | ..." + std::string(35, 'k') + " = 1 2\n  |" +
             std::string(44, ' ') + "^\n"},
        {"and from its start when the fault is there", "a = 1 2" + std::string(5000, 'v') + "\n",
         "TOML parse error at line 1, column 7\n  |\n1 | a = 1 2" + std::string(40, 'v') + "...\n  |" +
             std::string(7, ' ') + "^\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = TomlDocument::parse(c.text);
        ASSERT_FALSE(document.has_value());
        const std::string report = document.error().message();
        EXPECT_TRUE(report.starts_with(c.report_head)) << report;
        EXPECT_TRUE(report.ends_with("\n"));
        // Exactly five line feeds: four for the head and one ending the description, so a
        // description is always a single line.
        EXPECT_EQ(std::count(report.begin(), report.end(), '\n'), 5) << report;
    }

    // An error with no position set has neither header nor quoted line. Its report is only the
    // description and a line naming the key path.
    TomlParseError unplaced;
    unplaced.description = "cannot redefine";
    unplaced.key_path = "a.b";
    EXPECT_EQ(unplaced.message(), "cannot redefine\nin `a.b`\n");
}

// Where the reader's position runs past the faulty line (a header it read
// to its end, a string or array left open at the end of the text), the
// report shows the line where the faulty definition begins.
TEST(TomlParseError, PointsAtTheOffendingDefinition) {
    struct Case {
        std::string name, text, report;
    };
    const std::string header_redefined = "Error while parsing table header: cannot redefine existing ";
    // Whole reports are compared here. A key path over 64 bytes is cut to its first 64 bytes and
    // followed by "..." and its full length in bytes. For example, "a." plus 100 b's is 102 bytes
    // and shows as "a." plus 62 b's. The words after the key, such as " as table", stay.
    const std::vector<Case> cases = {
        {"table over a key, lines after it", "stamp = true\n[stamp.x]\ny = 1\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [stamp.x]\n  | ^\n" + header_redefined +
             "boolean 'stamp.x' as table\n"},
        {"table over a key, a header after it", "stamp = true\n[stamp.x] # c\n[other]\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [stamp.x] # c\n  | ^\n" + header_redefined +
             "boolean 'stamp.x' as table\n"},
        {"table over a key at the end", "a = 1\n[a.b]\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [a.b]\n  | ^\n" + header_redefined +
             "integer 'a.b' as table\n"},
        {"table over a key at the end, CR LF", "a = 1\r\n[a.b]\r\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [a.b]\n  | ^\n" + header_redefined +
             "integer 'a.b' as table\n"},
        {"redefined table", "[a]\nx = 1\n  [a]\ny = 2\n",
         "TOML parse error at line 3, column 3\n  |\n3 |   [a]\n  |   ^\n" + header_redefined +
             "table 'a'\n"},
        {"redefined table right after it", "[a]\n[a]\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [a]\n  | ^\n" + header_redefined + "table 'a'\n"},
        {"array of tables over a table", "[a]\nx = 1\n[[a]]\n",
         "TOML parse error at line 3, column 1\n  |\n3 | [[a]]\n  | ^\n" + header_redefined +
             "table 'a' as array-of-tables\n"},
        {"array of tables over a key", "a = 1\n[[a.b]]\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [[a.b]]\n  | ^\n" + header_redefined +
             "integer 'a.b' as array-of-tables\n"},
        {"key over a table", "a.b = 1\na = 2\n",
         "TOML parse error at line 2, column 5\n  |\n2 | a = 2\n  |     ^\n"
         "Error while parsing key-value pair: cannot redefine existing table 'a'\n"},
        {"unterminated multi-line string", "x = 1\ny = \"\"\"abc\n",
         "TOML parse error at line 2, column 1\n  |\n2 | y = \"\"\"abc\n  | ^\n"
         "Error while parsing string: encountered end-of-file\n"},
        {"unterminated multi-line string over lines", "y = '''\n[x]\nz = 1",
         "TOML parse error at line 1, column 1\n  |\n1 | y = '''\n  | ^\n"
         "Error while parsing literal string: encountered end-of-file\n"},
        {"unterminated string, no line ending", "x = 1\n  y = \"abc",
         "TOML parse error at line 2, column 3\n  |\n2 |   y = \"abc\n  |   ^\n"
         "Error while parsing string: encountered end-of-file\n"},
        {"unterminated array", "a = [\n  1,\n",
         "TOML parse error at line 1, column 1\n  |\n1 | a = [\n  | ^\n"
         "Error while parsing array: encountered end-of-file\n"},
        {"a long key is cut in the reader's words",
         std::string(100, 'k') + " = 1\n" + std::string(100, 'k') + " = 2\n",
         "TOML parse error at line 2, column 104\n  |\n2 | " + std::string(100, 'k') + " = 2\n  |" +
             std::string(104, ' ') +
             "^\nError while parsing key-value pair: cannot redefine existing integer '" +
             std::string(64, 'k') + "...' (100 bytes)\n"},
        {"and what follows it stays", "a = 1\n[a." + std::string(100, 'b') + "]\n",
         "TOML parse error at line 2, column 1\n  |\n2 | [a." + std::string(100, 'b') + "]\n  | ^\n" +
             header_redefined + "integer 'a." + std::string(62, 'b') + "...' (102 bytes) as table\n"},
        {"fault inside the line keeps its place", "x = \n",
         "TOML parse error at line 1, column 4\n  |\n1 | x = \n  |    ^\n"
         "Error while parsing key-value pair: expected value, saw '\\n'\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto document = TomlDocument::parse(c.text);
        ASSERT_FALSE(document.has_value());
        EXPECT_EQ(document.error().message(), c.report);
    }
}

// The reader builds one table per key part by recursion; past the nesting
// limit a key or header is refused as a parse error instead.
TEST(TomlNesting, DeepKeysAreRefusedWithTheirLine) {
    // Joins `parts` copies of part with dot between them. For example, joined(3, "a", ".") gives
    // "a.a.a".
    const auto joined = [](std::size_t parts, std::string_view part, std::string_view dot) {
        std::string out(part);
        for (std::size_t k = 1; k < parts; ++k) out += std::string(dot) + std::string(part);
        return out;
    };
    const std::string too_deep =
        "exceeded maximum nesting depth of 256 (every key part, array and inline table is one level)\n";
    struct Refused {
        std::string name, text;
        std::size_t line, column;
    };
    // A header and the key beneath it share the limit of 256. So 200 header parts plus 57 key
    // parts are refused on the key's line. The column is where the reader gives up. In the arrays
    // case, the 250 parts fill 499 characters, " = " and seven brackets bring this to 509, and
    // column 510 is the 1, reached at level 250 + 7 = 257.
    const std::vector<Refused> refused = {
        {"a key of 40,000 parts", "x = 1\n" + joined(40000, "a", ".") + " = 1\n", 2, 1},
        {"a header of 50,000 parts", "[" + joined(50000, "a", ".") + "]\n", 1, 1},
        {"an array-of-tables header", "# c\n  [[" + joined(300, "a", " . ") + "]]\n", 2, 3},
        {"a key one past the limit", joined(257, "'a'", ".") + " = 1\n", 1, 1},
        {"header and key together",
         "[" + joined(200, "a", ".") + "]\nok = 1\n" + joined(57, "b", ".") + " = 1\n", 3, 1},
        {"keys inside inline tables",
         "x = " + joined(128, "{a.b = ", "") + "1" + std::string(128, '}') + "\n", 1, 4 + 7 * 127 + 2},
        {"arrays under a deep key", joined(250, "a", ".") + " = [[[[[[[1]]]]]]]\n", 1, 499 + 3 + 7 + 1},
    };
    for (const Refused& c : refused) {
        SCOPED_TRACE(c.name);
        auto document = TomlDocument::parse(c.text);
        ASSERT_FALSE(document.has_value());
        // Line and column must match exactly, not just fall somewhere inside the deep key.
        EXPECT_EQ(document.error().line, c.line);
        EXPECT_EQ(document.error().column, c.column);
        EXPECT_TRUE(document.error().message().ends_with(too_deep))
            << document.error().message().substr(0, 300);
    }

    // Dots that are no key separators, and keys right at the limit.
    const std::vector<std::pair<std::string, std::string>> accepted = {
        {"256 parts with blanks around the dots", joined(256, "a", " .\t") + " = 1\n"},
        {"quoted parts holding dots", joined(256, "\"a.b.c\"", ".") + " = 1\n"},
        {"a header and a key sharing the limit",
         "[" + joined(200, "a", ".") + "]\n" + joined(56, "b", ".") + " = 1\n"},
        {"dots in values and comments", "x = \"" + joined(1000, "a", ".") + "\" # " + joined(1000, "b", ".") +
                                            "\ny = '''\n" + joined(1000, "c", ".") +
                                            " = 1\n'''\nz = 1.5e3\n"},
        {"dots in an array over lines", "[t]\nv = [\"" + joined(500, "x", ".") + "\", # .\n  2]\n"},
        {"many arrays side by side", "x = [" + joined(5000, "[1, {a.b = 2}]", ", ") + "]\n"},
    };
    for (const auto& [name, text] : accepted) {
        SCOPED_TRACE(name);
        auto document = TomlDocument::parse(text);
        EXPECT_TRUE(document.has_value()) << document.error().message().substr(0, 300);
    }
}

// Looking up one key no longer walks all the others: reading a file of many
// keys costs about its size. Read as one file, the keys of 128 small files
// cost a few times what the small files cost (a large document fits in no
// cache); with a search per key they cost dozens of times as much.
TEST(TomlDocument, ManyTopLevelKeysReadInLinearTime) {
    // Builds count lines of the form "k<n> = <n>", numbered from first, so keys never repeat
    // across the files.
    const auto file_of = [](std::size_t first, std::size_t count) {
        std::string text;
        for (std::size_t k = first; k < first + count; ++k)
            text += "k" + std::to_string(k) + " = " + std::to_string(k) + "\n";
        return text;
    };
    // Checks that the text parses, that each listed key is found by contains, and that the key
    // with the next number is absent.
    const auto read = [](const std::string& text, std::size_t first, std::size_t count) {
        auto document = TomlDocument::parse(text);
        ASSERT_TRUE(document.has_value());
        ASSERT_EQ(document->top_level().size(), count);
        for (const auto& [key, value] : document->top_level()) ASSERT_TRUE(document->contains(key));
        EXPECT_FALSE(document->contains("k" + std::to_string(first + count)));
    };
    // 128 files of 250 keys make 32,000 keys, read once as separate files and once as a single
    // file.
    constexpr std::size_t files = 128;
    constexpr std::size_t keys = 250;
    std::vector<std::string> small;
    for (std::size_t f = 0; f < files; ++f) small.push_back(file_of(f * keys, keys));
    const std::string large = file_of(0, files * keys);
    const test_support::CpuCosts cost = test_support::least_cpu_seconds(
        [&] {
            for (std::size_t f = 0; f < files; ++f) read(small[f], f * keys, keys);
        },
        [&] { read(large, 0, files * keys); }, 2);
    // Sixteen leaves room above the few times expected while staying under the dozens of times
    // that a search per key would cost.
    EXPECT_LT(cost.work, 16 * cost.baseline) << files << " files of " << keys << " keys: " << cost.baseline
                                             << " s of CPU, one file of them all: " << cost.work << " s";
}

TEST(TomlDocument, TopLevelKeysInOrderOfFirstAppearance) {
    const TomlDocument document = parsed(
        "zeta = 1\n\"quoted key\" = 'x'\nalpha.b = true\nalpha.c = 2\n[table]\ninner = 1\n"
        "[[list]]\n[ table2 . sub ]\n['lit'.x]\n");
    std::vector<std::string> names;
    for (const auto& [name, value] : document.top_level()) names.push_back(name);
    // The dotted keys alpha.b and alpha.c, and the headers [ table2 . sub ] and ['lit'.x], each
    // contribute only their first part. They appear once, at first appearance, without quotes or
    // blanks.
    EXPECT_EQ(names,
              (std::vector<std::string>{"zeta", "quoted key", "alpha", "table", "list", "table2", "lit"}));
    EXPECT_EQ(document.top_level()[1].second.type, TomlValue::Type::String);
    EXPECT_EQ(document.top_level()[1].second.string, "x");
    // The name alpha exists only through its dotted keys and still reads as a table.
    EXPECT_EQ(document.top_level()[2].second.type, TomlValue::Type::Table);
    // The [[list]] header makes list an array.
    EXPECT_EQ(document.top_level()[4].second.type, TomlValue::Type::Array);
}

TEST(TomlDocument, SetWritesTheExpectedText) {
    struct Case {
        std::string name, before, key, value, after;
    };
    // set replaces a key where it first appears. It keeps the key's spelling and indentation up to
    // the '=' and writes one blank and the value. Otherwise the key goes after the last top-level
    // pair, or first in the file (after a byte order mark) when there are no pairs. Tables,
    // sub-tables and later dotted lines of that name go too, with the comments above their
    // headers.
    const std::vector<Case> cases = {
        {"empty document", "", "stamp", "true", "stamp = true\n"},
        {"replace keeps the key's text and comments above, drops the trailing comment",
         "# above\n  stamp   =  false  # old\nx = 1\n", "stamp", "true",
         "# above\n  stamp   = true\nx = 1\n"},
        {"quoted key is the same key", "\"stamp\" = false\n", "stamp", "true", "\"stamp\" = true\n"},
        {"new key after the last top-level pair, before the blank line and the table",
         "a = 1 # c\n\n# table\n[t]\nx = 1\n", "stamp", "true",
         "a = 1 # c\nstamp = true\n\n# table\n[t]\nx = 1\n"},
        {"no top-level pairs: the new key opens the file", "# hello\n[t]\nx = 1\n", "stamp", "true",
         "stamp = true\n# hello\n[t]\nx = 1\n"},
        {"a table of that name is replaced by a top-level pair",
         "a = 1\n\n# about stamp\n[stamp]\nx = 1\n\n[other]\ny = 2\n", "stamp", "false",
         "a = 1\nstamp = false\n\n[other]\ny = 2\n"},
        {"sub-tables and arrays of tables go with it", "[stamp.a]\nx = 1\n[[stamp.b]]\n[keep]\n", "stamp",
         "true", "stamp = true\n[keep]\n"},
        {"dotted keys give way to the key on the first one's line", "# c\nstamp.x = 1\na = 2\nstamp.y = 3\n",
         "stamp", "true", "# c\nstamp = true\na = 2\n"},
        {"multi-line old value is replaced whole", "a = [\n  1, # one\n  2,\n] # end\nb = 1\n", "a", "\"x\"",
         "a = \"x\"\nb = 1\n"},
        {"multi-line string value", "a = \"\"\"\nline\n\"\"\"\nb = 1\n", "a", "1", "a = 1\nb = 1\n"},
        {"CR LF: every key and header line ends in LF, comment and blank lines keep CR LF",
         "# c\r\na = 1 # one\r\n\r\n[t] # tee\r\nx = 1\r\n# end\r\n", "stamp", "true",
         "# c\r\na = 1 # one\nstamp = true\n\r\n[t] # tee\nx = 1\n# end\r\n"},
        {"CR LF replace: the untouched lines change their ending too", "a = 1 # x\r\nb = 2\r\n", "a", "3",
         "a = 3\nb = 2\n"},
        {"CR LF multi-line values: only the line that ends the pair changes",
         "a = [\r\n  1, # one\r\n] # end\r\ns = '''\r\nx\r\n'''\r\n", "b", "true",
         "a = [\r\n  1, # one\r\n] # end\ns = '''\r\nx\r\n'''\nb = true\n"},
        {"no trailing newline: new key", "a = 1", "stamp", "true", "a = 1\nstamp = true\n"},
        {"no trailing newline: replaced value gains a line feed", "a = 1", "a", "2", "a = 2\n"},
        {"no trailing newline after a table header", "a = 1\n[t]", "a", "2", "a = 2\n[t]\n"},
        {"replaced value: one blank before it, the old spacing and comment after it go",
         "a =1   # old\nb\t=\t2\t\n", "b", "3", "a =1   # old\nb\t= 3\n"},
        {"byte order mark stays first", "\xEF\xBB\xBF# c\n", "stamp", "true",
         "\xEF\xBB\xBFstamp = true\n# c\n"},
        {"date-time with a blank", "a = 1979-05-27 07:32:00Z # c\nb = 1\n", "a", "true", "a = true\nb = 1\n"},
        {"inline table", "a = { x = 1, y = [1, 2] } # c\n", "a", "true", "a = true\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TomlDocument document = parsed(c.before);
        document.set(c.key, c.value);
        EXPECT_EQ(document.text(), c.after);
    }
}

TEST(TomlDocument, RemoveWritesTheExpectedText) {
    struct Case {
        std::string name, before, key, after;
        bool removed = true;
    };
    // remove takes the key with the comment lines and blank just above it and its trailing
    // comment. It also takes every table or dotted key of that name. Comments that precede a
    // following table stay with that table. An absent name, including one found only inside a
    // table, returns false and leaves the text byte for byte, CR LF included.
    const std::vector<Case> cases = {
        {"key with its comment lines above and its trailing comment",
         "a = 1\n\n# about b\n# more\nb = 2 # trailing\nc = 3\n", "b", "a = 1\nc = 3\n"},
        {"first key takes the file's opening comment", "# top\nb = 1\nc = 2\n", "b", "c = 2\n"},
        {"table whole with the comments above its header; later comments stay",
         "a = 1\n# t\n[b]\nx = 1\n# before c\n[c]\ny = 2\n", "b", "a = 1\n# before c\n[c]\ny = 2\n"},
        {"last table: comments at the end of the file stay", "a = 1\n[b]\nx = 1\n# end\n", "b",
         "a = 1\n# end\n"},
        {"dotted keys and sub-tables of that name", "b.x = 1\na = 1\nb.y = 2\n[b.z]\n", "b", "a = 1\n"},
        {"CR LF: key and header lines end in LF, comment lines keep CR LF",
         "a = 1\r\n# c\r\nb = 2\r\n# t\r\n[t]\r\nx = 1\r\n", "b", "a = 1\n# t\r\n[t]\nx = 1\n"},
        {"last key without a line ending", "a = 1\nb = 2", "b", "a = 1\n"},
        {"absent key", "a = 1\n# b = 2\n", "b", "a = 1\n# b = 2\n", false},
        {"absent key in a CR LF file leaves the text alone", "a = 1\r\n[t]\r\n", "b", "a = 1\r\n[t]\r\n",
         false},
        {"key inside a table is not top-level", "[t]\nb = 1\n", "b", "[t]\nb = 1\n", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TomlDocument document = parsed(c.before);
        EXPECT_EQ(document.remove(c.key), c.removed);
        EXPECT_EQ(document.text(), c.after);
    }
}

TEST(TomlValueText, StringFormChosenByContent) {
    struct Case {
        std::string name, text, written;
    };
    // A basic string is the default. A literal string is used when the text has a double quote or
    // backslash but no single quote. A multi-line basic string is used for both quote kinds
    // without a backslash, or for a line feed; it opens with a line feed that the reader drops. A
    // multi-line literal string is used when a backslash comes with a line feed or a single quote.
    // A fully escaped basic string is used when no other form can hold the text. Control
    // characters are escaped, except the line feeds a multi-line form keeps.
    const std::vector<Case> cases = {
        {"plain", "code --wait", "\"code --wait\""},
        {"empty", "", "\"\""},
        {"tab is escaped in a basic string", "a\tb", "\"a\\tb\""},
        {"double quote: literal", "vim -c \"set x\"", "'vim -c \"set x\"'"},
        {"backslash: literal", "%Y\\%m", "'%Y\\%m'"},
        {"both quotes, no backslash: multi-line basic", "a \"b\" 'c'", "\"\"\"a \"b\" 'c'\"\"\""},
        {"line feed: multi-line basic opens with a line feed", "a\nb", "\"\"\"\na\nb\"\"\""},
        {"line feed and backslash: multi-line literal", "a\\\nb", "'''\na\\\nb'''"},
        {"three double quotes and a backslash, no single quote: literal", "\"\"\"\\", "'\"\"\"\\'"},
        {"single quote and backslash: multi-line literal", "'\"\"\"\\", "''''\"\"\"\\'''"},
        {"three of each quote and a backslash: escaped", "'''\"\"\"\\", "\"'''\\\"\\\"\\\"\\\\\""},
        {"control characters: escaped", "a\x01\x7F\b\f\r", "\"a\\u0001\\u007F\\b\\f\\r\""},
        {"CR LF: escaped multi-line", "a\r\nb", "\"\"\"\na\\r\nb\"\"\""},
        {"third quote of a run escaped in the multi-line form", "\x01\n\"\"\"\"",
         "\"\"\"\n\\u0001\n\"\"\\\"\"\"\"\""},
        {"non-ASCII as itself", "d\xC3\xA9j\xC3\xA0 \xC2\x85", "\"d\xC3\xA9j\xC3\xA0 \xC2\x85\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string written = toml_string_text(c.text);
        EXPECT_EQ(written, c.written);
        // Whatever the form, the value reads back unchanged.
        const TomlDocument document = parsed("k = " + written + "\n");
        ASSERT_EQ(document.top_level().size(), 1u);
        EXPECT_EQ(document.top_level()[0].second.string, c.text);
    }
}

TEST(TomlValueText, AwkwardTextsReadBackUnchanged) {
    // Nine pieces: both quotes, backslash, line feed, CR, tab, a letter, a control character and a
    // blank. Each one pushes the writer toward a different form or escape.
    const std::string alphabet[] = {"\"", "'", "\\", "\n", "\r", "\t", "a", "\x01", " "};
    // Every text of up to four pieces from the alphabet.
    std::vector<std::string> texts = {""};
    std::vector<std::string> frontier = {""};
    // Each round extends every text of the previous length by one piece. That gives 9, 81, 729 and
    // 6561 new texts, or 7381 with the empty one.
    for (int length = 0; length < 4; ++length) {
        std::vector<std::string> next;
        for (const std::string& prefix : frontier)
            for (const std::string& piece : alphabet) next.push_back(prefix + piece);
        texts.insert(texts.end(), next.begin(), next.end());
        frontier = std::move(next);
    }
    for (const std::string& text : texts) {
        const std::string written = toml_string_text(text);
        auto document = TomlDocument::parse("k = " + written + "\n");
        ASSERT_TRUE(document.has_value()) << written;
        ASSERT_EQ(document->top_level().at(0).second.string, text) << written;
    }
}

TEST(TomlValueText, KeysBooleansAndArrays) {
    // Keys made of letters, digits, underscores and hyphens stay bare. Any other key, including
    // the empty one, becomes a quoted basic string with escapes.
    EXPECT_EQ(toml_key_text("bullet-indent"), "bullet-indent");
    EXPECT_EQ(toml_key_text("a_B-9"), "a_B-9");
    EXPECT_EQ(toml_key_text("hash#tag"), "\"hash#tag\"");
    EXPECT_EQ(toml_key_text("say \"hi\"\n"), "\"say \\\"hi\\\"\\n\"");
    EXPECT_EQ(toml_key_text(""), "\"\"");
    EXPECT_EQ(toml_bool_text(true), "true");
    EXPECT_EQ(toml_bool_text(false), "false");
    // An empty list gives []. Otherwise the elements are written on one line, separated by ", ",
    // each one here as a basic string.
    EXPECT_EQ(toml_string_array_text({}), "[]");
    EXPECT_EQ(toml_string_array_text({"a", "./b/", "it's"}), "[\"a\", \"./b/\", \"it's\"]");
}

}  // namespace
}  // namespace plonte
