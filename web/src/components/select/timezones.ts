// Every time zone the platform knows, as options of a `Select`, with search
// aliases (time-zone codes and region words) for the common zones.
import { platformTimeZone } from "../../core/settings";
import type { SelectOption } from "./select-options";

/**
 * Search aliases by IANA zone: the standard-time code, the daylight-time code
 * where the zone has one, and one or two region words.
 */
export const TIMEZONE_ALIASES: Readonly<Record<string, readonly string[]>> = {
  "America/New_York": ["EST", "EDT", "Eastern"],
  "America/Chicago": ["CST", "CDT", "Central"],
  "America/Denver": ["MST", "MDT", "Mountain"],
  "America/Los_Angeles": ["PST", "PDT", "Pacific"],
  "America/Anchorage": ["AKST", "AKDT", "Alaska"],
  "Pacific/Honolulu": ["HST", "Hawaii"],
  "America/Phoenix": ["MST", "Arizona"],
  "Europe/London": ["GMT", "BST", "Greenwich"],
  "Europe/Paris": ["CET", "CEST", "Central European"],
  "Europe/Berlin": ["CET", "CEST", "Central European"],
  "Europe/Moscow": ["MSK", "Moscow"],
  "Europe/Istanbul": ["TRT", "Turkey"],
  "Asia/Tokyo": ["JST", "Japan"],
  "Asia/Shanghai": ["CST", "China", "Beijing"],
  "Asia/Kolkata": ["IST", "India"],
  "Asia/Dubai": ["GST", "Gulf", "UAE"],
  "Asia/Singapore": ["SGT", "Singapore"],
  "Asia/Hong_Kong": ["HKT", "Hong Kong"],
  "Asia/Seoul": ["KST", "Korea"],
  "Asia/Taipei": ["CST", "Taiwan"],
  "Asia/Bangkok": ["ICT", "Indochina", "Thailand"],
  "Australia/Sydney": ["AEST", "AEDT", "Australian Eastern"],
  "Australia/Perth": ["AWST", "Australian Western"],
  // Its standard code (ACST) is left out so that "CST" keeps to the zones
  // people mean by it; the daylight code and region words still find it.
  "Australia/Adelaide": ["ACDT", "Australian Central", "South Australia"],
  "Pacific/Auckland": ["NZST", "NZDT", "New Zealand"],
  "America/Sao_Paulo": ["BRT", "Brasilia", "Brazil"],
  "America/Argentina/Buenos_Aires": ["ART", "Argentina"],
  "America/Toronto": ["EST", "EDT", "Eastern"],
  "America/Vancouver": ["PST", "PDT", "Pacific"],
  "America/Winnipeg": ["CST", "CDT", "Central"],
  "America/Edmonton": ["MST", "MDT", "Mountain"],
  "America/Halifax": ["AST", "ADT", "Atlantic"],
  "America/St_Johns": ["NST", "NDT", "Newfoundland"],
  "America/Mexico_City": ["CST", "CDT", "Central", "Mexico"],
  "America/Bogota": ["COT", "Colombia"],
  "America/Lima": ["PET", "Peru"],
  "America/Santiago": ["CLT", "CLST", "Chile"],
  "Africa/Cairo": ["EET", "EEST", "Egypt"],
  "Africa/Lagos": ["WAT", "West Africa"],
  "Africa/Johannesburg": ["SAST", "South Africa"],
  "Africa/Nairobi": ["EAT", "East Africa"],
  "Etc/UTC": ["UTC", "Coordinated Universal"],
  "Etc/GMT": ["GMT", "Greenwich"],
};

// Engines built on ICU list some zones by their older names (Chromium and
// Node give Asia/Calcutta, not Asia/Kolkata); those still get their aliases.
const OLDER_ZONE_NAMES: Readonly<Record<string, string>> = {
  "Asia/Calcutta": "Asia/Kolkata",
  "America/Buenos_Aires": "America/Argentina/Buenos_Aires",
  UTC: "Etc/UTC",
  GMT: "Etc/GMT",
};

/** The aliases of a zone as the platform names it, or undefined when the table has none. */
export function timezoneAliases(zone: string): readonly string[] | undefined {
  return TIMEZONE_ALIASES[zone] ?? TIMEZONE_ALIASES[OLDER_ZONE_NAMES[zone] ?? ""];
}

function platformZones(): readonly string[] {
  const intl = Intl as typeof Intl & { supportedValuesOf?: (key: "timeZone") => string[] };
  return typeof intl.supportedValuesOf === "function" ? intl.supportedValuesOf("timeZone") : [];
}

// The platform's own zone is the default setting, but it need not be listed:
// Chromium on a machine set to UTC names its zone "UTC" and lists no such zone,
// which left the setting blank and UTC impossible to choose.
function zonesWithOwn(): readonly string[] {
  const zones = platformZones();
  const own = platformTimeZone();
  if (zones.includes(own)) return zones;
  // Where the list, ordered by name, would have it.
  const at = zones.findIndex((zone) => zone > own);
  return at < 0 ? [...zones, own] : [...zones.slice(0, at), own, ...zones.slice(at)];
}

/**
 * One option per time zone the platform lists, in its order, and the
 * platform's own zone where the list lacks it: the zone name as value, the
 * name with spaces for "_" as label, and the zone's aliases as search terms.
 * Computed afresh on each call.
 */
export function getTimezoneOptions(): SelectOption[] {
  return zonesWithOwn().map((zone) => {
    const option: SelectOption = { value: zone, label: zone.replaceAll("_", " ") };
    const aliases = timezoneAliases(zone);
    if (aliases) option.searchTerms = aliases;
    return option;
  });
}
