// The messages of settings errors.
#include "config/config.hpp"
#include "config/internal.hpp"
#include "text/text.hpp"

namespace plonte {
namespace {

// A key or value may come with a notebook from anyone, and be megabytes.
std::string quoted_key(std::string_view key) { return message_text(key, "`"); }
std::string quoted_value(std::string_view value) { return message_text(value, "\""); }
std::string shown_path(std::string_view path) { return message_text(path); }

// One overload per ConfigError alternative: std::visit needs every alternative to have a matching
// call, so a new error kind without its message here does not compile.
struct MessageOf {
    using E = ConfigError;
    // The system's words follow unquoted; load.cpp fills them from os_error_text or a fixed phrase
    // such as "not a regular file".
    std::string operator()(const E::Read& e) const {
        return "cannot read " + shown_path(e.path) + ": " + e.os_error;
    }
    std::string operator()(const E::InvalidToml& e) const {
        return "invalid TOML in " + shown_path(e.path) + ": " + e.error.message();
    }
    std::string operator()(const E::UnknownKey& e) const {
        return "unknown key " + quoted_key(e.key) + " in " + shown_path(e.path);
    }
    // load_config_file raises this only when it reads in notebook scope, so the message always
    // names the notebook config.
    std::string operator()(const E::MachineScoped& e) const {
        return "the notebook config " + shown_path(e.path) + " sets " + quoted_key(e.key) +
               ", which is machine-scoped";
    }
    // The inner error's message is built first and this one prefixes the file, because value
    // errors never name a file themselves.
    std::string operator()(const E::InNotebook& e) const {
        return "in notebook config " + shown_path(e.path) + ": " + e.error->message();
    }
    // Value errors like this one name only the key; for a notebook file, load_notebook_config
    // wraps them in InNotebook to add the path.
    std::string operator()(const E::NotString& e) const { return quoted_key(e.key) + " must be a string"; }
    std::string operator()(const E::NotAbsolute& e) const {
        return quoted_key(e.key) + " must be an absolute path, got " + quoted_value(e.value);
    }
    // No key is carried because only check_editor raises this, for an empty command.
    std::string operator()(const E::EmptyEditor&) const { return "`editor` must contain a command"; }
    std::string operator()(const E::EditorSyntax& e) const { return "`editor`: " + e.error.message(); }
    std::string operator()(const E::NotRelative& e) const {
        return quoted_key(e.key) + " must be a relative path, got " + quoted_value(e.value);
    }
    // rules.cpp passes this as the empty error of `daily-folder`, and EmptyDailyTemplate for
    // `daily-template`.
    std::string operator()(const E::EmptyDailyFolder&) const { return "`daily-folder` must not be empty"; }
    std::string operator()(const E::EmptyDailyTemplate&) const {
        return "`daily-template` must not be empty";
    }
    std::string operator()(const E::BadDailyDateFormat& e) const {
        return "`daily-date-format`: " + e.error.message();
    }
    std::string operator()(const E::NotBool& e) const { return quoted_key(e.key) + " must be true or false"; }
    std::string operator()(const E::BadStampKey& e) const {
        return quoted_key(e.key) + ": " + e.error.message();
    }
    std::string operator()(const E::BadStampFormat& e) const {
        return "`stamp-format`: " + e.error.message();
    }
    std::string operator()(const E::NotStringArray& e) const {
        return quoted_key(e.key) + " must be an array of strings";
    }
    std::string operator()(const E::ExcludeNotRelative& e) const {
        return "`stamp-exclude` entries must be relative paths, got " + quoted_value(e.value);
    }
    std::string operator()(const E::ExcludeEmpty&) const {
        return "`stamp-exclude` entries must not be empty";
    }
    // Raised for an entry with ".." anywhere, even "a/../b", or one that normalizes to no name at
    // all.
    std::string operator()(const E::ExcludeOutside& e) const {
        return "`stamp-exclude` entries must name a place inside the notebook, got " + quoted_value(e.value);
    }
    std::string operator()(const E::BadBulletIndent&) const {
        return "`bullet-indent` must be \"tab\" or \"spaces\"";
    }
    std::string operator()(const E::NotADirectory& e) const {
        return "not a directory: " + shown_path(e.path);
    }
    std::string operator()(const E::Create& e) const {
        return "cannot create " + shown_path(e.path) + ": " + e.os_error;
    }
    std::string operator()(const E::Write& e) const {
        return "cannot write " + shown_path(e.path) + ": " + e.os_error;
    }
    std::string operator()(const E::Lock& e) const {
        return "cannot lock " + shown_path(e.path) + ": " + e.os_error;
    }
};

}  // namespace

// std::visit calls the MessageOf overload that matches the alternative `error` holds.
std::string fmt_config_error(const ConfigError& error) { return std::visit(MessageOf{}, error.value); }

// The same text as fmt_config_error, which the other settings files reach through internal.hpp.
std::string ConfigError::message() const { return fmt_config_error(*this); }

}  // namespace plonte
