#pragma once
// Typed reads of JSON members for the asset files, each failing with a message that names the
// file and the member ("animation clip anim/hero: curve #2 \"keys\" must be an array").
#include <rapidjson/document.h>

#include <optional>
#include <string>
#include <vector>

namespace tilehost::engine::json {

// The member, or null when it is absent.
const rapidjson::Value* Find(const rapidjson::Value& object, const char* name);
// The member; throws "<where> needs \"name\"" when it is absent.
const rapidjson::Value& Require(const rapidjson::Value& object, const char* name, const std::string& where);

std::string String(const rapidjson::Value& value, const std::string& what);
double Number(const rapidjson::Value& value, const std::string& what);
bool Bool(const rapidjson::Value& value, const std::string& what);
const rapidjson::Value::ConstArray Array(const rapidjson::Value& value, const std::string& what);
void CheckObject(const rapidjson::Value& value, const std::string& what);
// Exactly `count` numbers.
std::vector<float> Numbers(const rapidjson::Value& value, std::size_t count, const std::string& what);

std::optional<std::string> OptionalString(const rapidjson::Value& object, const char* name,
                                          const std::string& where);
std::optional<double> OptionalNumber(const rapidjson::Value& object, const char* name,
                                     const std::string& where);

} // namespace tilehost::engine::json
