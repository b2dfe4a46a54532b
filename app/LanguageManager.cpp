/*
 * Looks up texts by key in one JSON language file, parsed into a table when the shared instance is
 * built. The stored choice picks the file, or the device language does when there is no choice.
 * Choosing another file only drops the instance; the next lookup builds it again. When the file
 * cannot be read the table stays empty, and each lookup gives back its key.
 */
#include "app/LanguageManager.h"

#include <iostream>

#include "engine/platform/Application.h"
#include "engine/platform/Json.h"

std::unique_ptr<LanguageManager> LanguageManager::instance_;
std::string LanguageManager::chosen_;

const char* LanguageManager::fileFor(const std::string& chosen) {
    if (chosen == "es") {
        return kSpanishFile;
    }
    if (chosen == "en") {
        return kEnglishFile;
    }
    return engine::Application::getCurrentLanguage() == engine::LanguageType::SPANISH
               ? kSpanishFile
               : kEnglishFile;
}

LanguageManager* LanguageManager::getInstance() {
    if (!instance_) {
        instance_.reset(new LanguageManager(fileFor(chosen_)));
    }
    return instance_.get();
}

void LanguageManager::setChosenLanguage(const std::string& code) {
    chosen_ = code == "en" || code == "es" ? code : std::string();
    // With es.json loaded because the device is Spanish, choosing "es" names the same file and
    // keeps the table. Otherwise the object is destroyed here, so a pointer from getInstance()
    // must not be kept across this call.
    if (instance_ && instance_->getFileName() != fileFor(chosen_)) {
        instance_.reset();
    }
}

std::string LanguageManager::currentLanguageCode() {
    return getInstance()->getFileName() == kSpanishFile ? "es" : "en";
}

std::string LanguageManager::getString(const std::string& key) {
    return getInstance()->getStringForKey(key);
}

void LanguageManager::resetInstance() {
    instance_.reset();
    chosen_.clear();
}

LanguageManager::LanguageManager(std::string fileName) : fileName_(std::move(fileName)) {
    // A key given twice keeps its first text (a line names it), as the lookup always said:
    // refusing the whole file would lose every text of the game over one slip.
    engine::json::ParseResult parsed =
        engine::json::parseFile(fileName_, engine::json::Duplicates::ReaderChecks);
    if (parsed.status == engine::json::ParseResult::Status::Missing) {
        std::cerr << fileName_
                  << ": not found along the resource search paths; texts show their keys\n";
        return;
    }
    if (!parsed.ok()) {
        std::cerr << parsed.error << '\n';
        return;
    }
    const rapidjson::Value& root = parsed.document;
    if (!root.IsObject()) {
        std::cerr << fileName_ << ": the top level must be an object, not "
                  << engine::json::typeName(root) << '\n';
        return;
    }
    for (const auto& member : root.GetObject()) {
        // The length is passed so that a key with a NUL character inside is not cut short.
        std::string name(member.name.GetString(), member.name.GetStringLength());
        std::optional<std::string> text;
        // A value that is not a string still takes its key, as nullopt, so a later duplicate
        // holding a string does not replace it.
        if (std::optional<std::string_view> value = engine::json::asString(member.value)) {
            text.emplace(*value);
        }
        if (!texts_.try_emplace(name, std::move(text)).second) {
            std::cerr << fileName_ << ": \"" << engine::json::printable(name)
                      << "\" is given twice; the first text is kept\n";
        }
    }
}

std::string LanguageManager::getStringForKey(const std::string& key) const {
    auto it = texts_.find(key);
    if (it == texts_.end() || !it->second) {
        return key;
    }
    return *it->second;
}
