/*
 * Looks up the role of one volume in an inventory of containers and volumes, with or without a
 * filter on the container. Helpers nest XML from the inside out: role list, volume, container,
 * inventory; a local parse() then supplies the wanted UUID and an absent filter by default.
 * Fixtures cover real roles in both property list formats, and tables of small inventories cover
 * odd roles and each kind of damage. The scan does not stop at a match: later entries are still
 * checked, so an answer means that the part of the inventory looked at was well formed and held
 * the volume once.
 */
#include <gtest/gtest.h>

#include "core/coverage/snapshots/APFSVolumeInventoryParser.h"
#include "tests/core/coverage/snapshots/SnapshotTestSupport.h"

namespace quorrel {
namespace {

using testing::snapshotFixture;
using testing::xmlKey;
using testing::xmlPropertyList;
using testing::xmlText;
using InventoryParser = APFSVolumeInventoryParser;
using InventoryError = InventoryParser::ParseError;
using InventoryCode = InventoryParser::ParseErrorCode;
using VolumeRole = SnapshotVolumeRole;

constexpr const char* kWanted = "1B2C3D4E-5F60-4172-93A4-B5C6D7E8F90A";
constexpr const char* kOther = "0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9";

Uuid inventoryUuid(const char* text) { return *Uuid::fromText(text); }

// `roles` is a finished key with its value, or empty for a volume without the key. That lets a
// test put something other than an array there.
std::string volume(const std::string& uuidText, const std::string& roles = "") {
  return "<dict>" + xmlKey("APFSVolumeUUID", xmlText(uuidText)) + roles + "</dict>";
}

std::string roles(const std::string& items) { return xmlKey("Roles", "<array>" + items + "</array>"); }

// `references` is raw XML for zero, one or two reference keys, so a test can give none, or two
// that disagree.
std::string container(const std::string& references, const std::string& volumes) {
  return "<dict>" + references + xmlKey("Volumes", "<array>" + volumes + "</array>") + "</dict>";
}

std::string reference(const std::string& key, const std::string& value) { return xmlKey(key, xmlText(value)); }

std::string inventory(const std::string& containers) {
  return xmlPropertyList("<dict>" + xmlKey("Containers", "<array>" + containers + "</array>") + "</dict>");
}

// An absent filter searches all containers. It is not the same as an empty text, which would be a
// filter.
std::expected<VolumeRole, InventoryParser::Failure> parse(const std::string& data, std::optional<std::string_view> filter = {},
                                           const char* wanted = kWanted) {
  return InventoryParser::parse(inventoryUuid(wanted), data, filter);
}

TEST(APFSVolumeInventoryParser, FindsEveryRoleInTheInventory) {
  struct Case {
    const char* volume;
    std::optional<std::string_view> filter;
    VolumeRole role;
  };
  // The second entry is in lower case and still matches, because UUIDs are compared by value and
  // not as text. The third finds the same volume with its container named as the filter.
  const Case cases[] = {
      {"0A1B2C3D-4E5F-4061-8293-A4B5C6D7E8F9", std::nullopt, VolumeRole::system},
      {"1b2c3d4e-5f60-4172-93a4-b5c6d7e8f90a", std::nullopt, VolumeRole::data},
      {"1B2C3D4E-5F60-4172-93A4-B5C6D7E8F90A", "disk3", VolumeRole::data},
      {"2C3D4E5F-6071-4283-A4B5-C6D7E8F90A1B", std::nullopt, VolumeRole::preboot},
      {"3D4E5F60-7182-4394-B5C6-D7E8F90A1B2C", std::nullopt, VolumeRole::vm},
      {"4E5F6071-8293-44A5-C6D7-E8F90A1B2C3D", std::nullopt, VolumeRole::source},  // an empty role list
      {"5F607182-93A4-45B6-D7E8-F90A1B2C3D4E", "disk5", VolumeRole::backup},
  };
  for (const char* name : {"container-inventory.xml", "container-inventory.bplist"}) {
    const std::string data = snapshotFixture(name);
    for (const Case& c : cases) {
      EXPECT_EQ(parse(data, c.filter, c.volume), c.role) << name << " " << c.volume;
    }
    // The volume exists, but under disk3. A filter for disk5 must report it as not found and not
    // fall back to the other containers.
    EXPECT_EQ(parse(data, "disk5", kWanted),
              std::unexpected(InventoryParser::Failure(InventoryError::volumeNotFound(inventoryUuid(kWanted)))))
        << name;
  }
}

TEST(APFSVolumeInventoryParser, ReadsRoles) {
  struct Case {
    const char* name;
    std::string roles;
    VolumeRole role;
  };
  // No role at all means `source`, but the text "source" is unknown, since that word is not read
  // as a role. One recognised role is needed: "Data" and "System" together give unknown, although
  // each is known by itself. The bytes E2 84 AA are the Kelvin sign, which folds to "k", so
  // matching must use Unicode case folding; an ASCII comparison would miss "backup".
  const Case cases[] = {
      {"no roles", "", VolumeRole::source},
      {"data in any case, blanks ignored", roles(xmlText("  dATa\n")), VolumeRole::data},
      {"backup with a Kelvin sign", roles(xmlText("BAC\xE2\x84\xAAUP")), VolumeRole::backup},
      {"update", roles(xmlText("Update")), VolumeRole::update},
      {"recovery", roles(xmlText("Recovery")), VolumeRole::recovery},
      {"two roles", roles(xmlText("Data") + xmlText("System")), VolumeRole::unknown},
      {"unrecognised role", roles(xmlText("Hardware")), VolumeRole::unknown},
      {"our own word is no role", roles(xmlText("source")), VolumeRole::unknown},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(parse(inventory(container("", volume(kWanted, c.roles)))), c.role) << c.name;
  }
}

TEST(APFSVolumeInventoryParser, RefusesMalformedInventories) {
  const std::string wanted = volume(kWanted);
  const std::string disk3 = reference("ContainerReference", "disk3");
  struct Case {
    const char* name;
    std::string data;
    std::optional<std::string_view> filter;
    InventoryError error;
  };
  // Indices count from zero, container first and then volume, so invalidRoles(0, 1) is the second
  // volume of the first container. Several cases place the fault after the match: the container
  // without volumes is index 1, and the empty volume is (0, 1). Stopping at the first match would
  // miss these, and would also miss the same volume listed twice. An empty container list is valid
  // and ends in volumeNotFound, while an absent "Containers" key is an error of its own.
  const Case cases[] = {
      {"no reference, with a filter", inventory(container("", wanted)), "disk3",
       InventoryError::missingContainerReference(0)},
      {"reference with a leading space", inventory(container(reference("ContainerReference", " disk3"), wanted)),
       "disk3", InventoryError::invalidContainerReference(0, "ContainerReference")},
      {"empty second reference", inventory(container(disk3 + reference("APFSContainerReference", ""), wanted)),
       "disk3", InventoryError::invalidContainerReference(0, "APFSContainerReference")},
      {"reference that is no text",
       inventory(container(xmlKey("APFSContainerReference", "<integer>3</integer>"), wanted)), "disk3",
       InventoryError::invalidContainerReference(0, "APFSContainerReference")},
      {"two different references",
       inventory(container(disk3 + reference("APFSContainerReference", "disk4"), wanted)), "disk3",
       InventoryError::ambiguousContainerReference(0)},
      {"malformed reference of a container not wanted",
       inventory(container(disk3, wanted) + container(reference("ContainerReference", "disk5\n"), "")), "disk3",
       InventoryError::invalidContainerReference(1, "ContainerReference")},
      {"roles as a single text",
       inventory(container("", volume(kOther) + volume(kWanted, xmlKey("Roles", xmlText("Data"))))),
       std::nullopt, InventoryError::invalidRoles(0, 1)},
      {"roles holding a number", inventory(container("", volume(kWanted, roles("<integer>1</integer>")))),
       std::nullopt, InventoryError::invalidRoles(0, 0)},
      {"the same volume twice", inventory(container("", wanted) + container("", wanted)), std::nullopt,
       InventoryError::ambiguousVolumeUUID(inventoryUuid(kWanted))},
      {"volume absent", inventory(container("", volume(kOther))), std::nullopt,
       InventoryError::volumeNotFound(inventoryUuid(kWanted))},
      {"no containers at all", inventory(""), std::nullopt,
       InventoryError::volumeNotFound(inventoryUuid(kWanted))},
      {"top level is a list", xmlPropertyList("<array/>"), std::nullopt, InventoryError::invalidPropertyList()},
      {"no containers key", xmlPropertyList("<dict/>"), std::nullopt, InventoryError::missingContainers()},
      {"a container that is text", inventory(xmlText("disk3")), std::nullopt, InventoryError::missingContainers()},
      {"container without volumes", inventory(container("", wanted) + "<dict/>"), std::nullopt,
       InventoryError::missingVolumes(1)},
      {"empty volume after the match", inventory(container("", wanted + "<dict/>")), std::nullopt,
       InventoryError::missingVolumeUUID(0, 1)},
      {"volume UUID that is no UUID", inventory(container("", volume("not-a-uuid") + wanted)), std::nullopt,
       InventoryError::invalidVolumeUUID(0, 0, "not-a-uuid")},
      {"volume UUID with blanks", inventory(container("", volume(std::string(" ") + kWanted))), std::nullopt,
       InventoryError::invalidVolumeUUID(0, 0, std::string(" ") + kWanted)},
  };
  // Neither references nor volume UUIDs are trimmed: " disk3" is refused, and a UUID with a
  // leading space is reported with that space. With a filter, each reference key present must be
  // valid, so an empty second one fails even beside a good first one, and a bad one fails even in
  // a container that is not wanted.
  for (const Case& c : cases) {
    const auto parsed = parse(c.data, c.filter);
    ASSERT_FALSE(parsed.has_value()) << c.name;
    // Tells the parser's own errors from those of the property list reader, and keeps std::get
    // from throwing.
    ASSERT_TRUE(std::holds_alternative<InventoryError>(parsed.error())) << c.name;
    EXPECT_EQ(std::get<InventoryError>(parsed.error()), c.error) << c.name;
    EXPECT_FALSE(std::get<InventoryError>(parsed.error()).message().empty());
  }
}

TEST(APFSVolumeInventoryParser, ReferencesMatterOnlyWithAFilter) {
  const std::string wanted = volume(kWanted);
  // Without a filter a container needs no reference, and a malformed one such as " bad " goes
  // unnoticed. With a filter, two reference keys are accepted as long as they agree.
  EXPECT_EQ(parse(inventory(container("", wanted))), VolumeRole::source);
  EXPECT_EQ(parse(inventory(container(reference("ContainerReference", " bad "), wanted))), VolumeRole::source);
  const std::string both = reference("ContainerReference", "disk3") + reference("APFSContainerReference", "disk3");
  EXPECT_EQ(parse(inventory(container(both, wanted)), "disk3"), VolumeRole::source);
  // A filter skips other containers, so a UUID found twice in all is found once in the one wanted.
  const std::string twice = inventory(container(reference("ContainerReference", "disk3"), wanted) +
                                      container(reference("ContainerReference", "disk4"), wanted));
  EXPECT_EQ(parse(twice, "disk4"), VolumeRole::source);
  // The filter must equal the whole reference. "disk" is a prefix of both names and matches
  // neither.
  EXPECT_EQ(parse(twice, "disk"), std::unexpected(InventoryParser::Failure(
                                      InventoryError::volumeNotFound(inventoryUuid(kWanted)))));
}

TEST(APFSVolumeInventoryParser, PassesTheReadErrorOnUnchanged) {
  // Cutting the binary fixture to 100 bytes removes the trailer at its end. Empty data, text that
  // is no property list and this stump must all give the reader's one error.
  const std::string truncated = snapshotFixture("container-inventory.bplist").substr(0, 100);
  for (const std::string& data : {std::string(), std::string("Containers"), truncated}) {
    const auto parsed = parse(data);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), InventoryParser::Failure(PropertyListReadError{PropertyListReadErrorCode::unreadable}));
  }
}

}  // namespace
}  // namespace quorrel
