/*
 * Holds the interface texts in one table, a row per key with both languages side by side, and
 * turns it into JSON packages and a manifest. TranslationPackages walks the table once and splits
 * each row over a Czech and an English document. TranslationManifest then takes the finished
 * packages and lists their names, so it has to be called after them and with the same list. The
 * table is constant and nothing is read from disk, so repeated calls give the same text.
 */
#include "tools/contentgen/Translations.h"

#include <nlohmann/json.hpp>

namespace contentgen {

// Each row is key, Czech, English. Keys must be unique, because the packages are filled by
// assignment: a second row with the same key would silently replace the earlier text in both
// languages. Texts may repeat freely, as the rows nav_carlist and carlist_title do, which lets one
// place be reworded without touching the other. Where both languages use the same word, as with
// ui_ok, the text is still written twice, since no step falls back from one column to the other.
const std::vector<TranslationEntry>& TranslationTable() {
  // Built on the first call and kept until the program ends. The braces fill the fields of
  // TranslationEntry by position, and as all three are strings, swapped columns would compile and
  // put the languages in the wrong packages. The order of the rows is the order of the keys in the
  // written documents, so moving a row changes the output even though no text changes. The
  // literals must reach the compiler as UTF-8, because dump() throws on strings that are not valid
  // UTF-8.
  static const std::vector<TranslationEntry> table = {
      // start-up, update check and common controls
      {"start_welcome", "Vítejte ve virtuálním showroomu", "Welcome to the virtual showroom"},
      {"start_enter_showroom", "Vstoupit do showroomu", "Enter the showroom"},
      {"start_loading", "Načítání…", "Loading…"},
      {"start_connecting", "Připojování k serveru…", "Connecting to the server…"},
      {"update_title", "K dispozici je nová verze", "A new version is available"},
      {"update_text", "Aktualizujte prosím aplikaci na nejnovější verzi.",
       "Please update the app to the latest version."},
      {"update_button", "Aktualizovat", "Update"},
      {"update_later", "Později", "Later"},
      {"ui_ok", "OK", "OK"},
      {"ui_cancel", "Zrušit", "Cancel"},
      {"ui_close", "Zavřít", "Close"},
      {"ui_save", "Uložit", "Save"},
      {"ui_back", "Zpět", "Back"},
      {"ui_yes", "Ano", "Yes"},
      {"ui_no", "Ne", "No"},
      {"ui_retry", "Zkusit znovu", "Try again"},
      {"ui_error_connection", "Nepodařilo se spojit se serverem.", "Could not reach the server."},
      {"ui_couldnt_get_data", "Údaje se nepodařilo načíst", "Couldn't get data"},
      {"ui_downloading", "Stahování", "Downloading"},
      {"ui_megabytes", "MB", "MB"},
      // navigation bar and tabs
      {"nav_home", "Přehled", "Overview"},
      {"nav_description", "Popis", "Description"},
      {"nav_gallery", "Galerie", "Gallery"},
      {"nav_interested", "Mám zájem", "I'm interested"},
      {"nav_carlist", "Nabídka vozů", "Our cars"},
      {"nav_settings", "Nastavení", "Settings"},
      {"nav_screenshot", "Snímek obrazovky", "Screenshot"},
      {"nav_photo", "Foto", "Photo"},
      {"nav_cars", "Vozy", "Cars"},
      {"nav_ar", "Rozšířená realita", "Augmented reality"},
      {"nav_showrooms", "Showroomy", "Showrooms"},
      // home tab
      {"home_variants", "Varianty", "Variants"},
      {"home_colors", "Barvy", "Colours"},
      {"home_available_colors", "Skladem v barvách", "In stock in"},
      {"home_other_colors", "Další barvy", "Other colours"},
      {"home_in_stock", "Skladem", "In stock"},
      // description tab
      {"desc_price", "Cena", "Price"},
      {"desc_price_without_vat", "bez DPH", "excl. VAT"},
      {"desc_price_with_vat", "s DPH", "incl. VAT"},
      {"desc_in_operation", "V provozu od", "In operation since"},
      {"desc_mileage", "Najeto", "Mileage"},
      {"desc_engine_volume", "Objem motoru", "Engine capacity"},
      {"desc_engine_power", "Výkon", "Power"},
      {"desc_fuel", "Palivo", "Fuel"},
      {"desc_body", "Karoserie", "Body"},
      {"desc_color", "Barva", "Colour"},
      {"desc_equipment", "Výbava", "Equipment"},
      {"desc_description", "Popis vozu", "About this car"},
      {"desc_web_profile", "Zobrazit na webu", "View on the web"},
      // equipment icons
      {"equip_warranty", "Záruka", "Warranty"},
      {"equip_towbar", "Tažné zařízení", "Tow bar"},
      {"equip_aux_heating", "Nezávislé topení", "Auxiliary heating"},
      {"equip_keyless", "Bezklíčové odemykání", "Keyless entry"},
      {"equip_camera360", "Kamera 360°", "360° camera"},
      {"equip_adaptive_cruise", "Adaptivní tempomat", "Adaptive cruise control"},
      {"equip_panoramic_roof", "Panoramatická střecha", "Panoramic roof"},
      {"equip_massage_seats", "Ventilovaná masážní sedadla", "Ventilated massage seats"},
      {"equip_air_suspension", "Vzduchové pérování", "Air suspension"},
      {"equip_heated_wheel", "Vyhřívaný volant", "Heated steering wheel"},
      {"equip_soft_close", "Dovírání dveří", "Soft-close doors"},
      {"equip_blind_spot", "Hlídání mrtvého úhlu", "Blind-spot monitoring"},
      {"equip_lane_assist", "Hlídání jízdního pruhu", "Lane keeping"},
      {"equip_ventilated_seats", "Odvětrávaná sedadla", "Ventilated seats"},
      {"equip_power_tailgate", "El. víko kufru", "Power tailgate"},
      {"equip_heated_seats", "Vyhřívaná sedadla", "Heated seats"},
      // gallery
      {"gallery_title", "Galerie", "Gallery"},
      {"gallery_interior360", "Interiér 360°", "360° interior"},
      {"gallery_fullscreen", "Celá obrazovka", "Full screen"},
      {"gallery_no_photos", "K vozu nejsou fotografie", "No photos of this car"},
      {"gallery_close_360", "Zavřít interiér", "Close interior"},
      // car list
      {"carlist_title", "Nabídka vozů", "Our cars"},
      {"carlist_all", "Vše", "All"},
      {"carlist_brands", "Značky", "Makes"},
      {"carlist_models", "Modely", "Models"},
      {"carlist_cars", "vozů", "cars"},
      {"carlist_show", "Zobrazit v showroomu", "Show in the showroom"},
      {"carlist_empty", "Žádné vozy neodpovídají výběru", "No cars match your choice"},
      // enquiry form
      {"contact_title", "Kontaktujte nás", "Contact us"},
      {"contact_marketing", "Mám zájem o vůz", "I'm interested in this car"},
      {"contact_finances", "Mám zájem o financování", "I'm interested in financing"},
      {"contact_name", "Jméno a příjmení", "Full name"},
      {"contact_email", "E-mail", "E-mail"},
      {"contact_phone", "Telefon", "Phone"},
      {"contact_message", "Zpráva", "Message"},
      {"contact_consent", "Souhlasím se zpracováním osobních údajů", "I agree to the processing of my personal data"},
      {"contact_send", "Odeslat", "Send"},
      {"contact_sent", "Děkujeme, brzy se vám ozveme.", "Thank you, we will be in touch soon."},
      {"contact_error", "Zprávu se nepodařilo odeslat.", "The message could not be sent."},
      {"contact_invalid_email", "Zadejte platný e-mail", "Enter a valid e-mail address"},
      // loading screens
      {"loading_showroom", "Načítání showroomu", "Loading the showroom"},
      {"loading_vip", "Vstupujete do VIP salonku", "Entering the VIP lounge"},
      {"loading_eko", "Načítání EKO haly", "Loading the EKO hall"},
      {"loading_asp", "Připravujeme konfigurátor", "Preparing the configurator"},
      {"loading_interior", "Načítání interiéru", "Loading the interior"},
      {"loading_car", "Stahování vozu", "Downloading the car"},
      // screenshots
      {"screenshot_title", "Snímek", "Picture"},
      {"screenshot_save", "Uložit do galerie", "Save to gallery"},
      {"screenshot_share", "Sdílet", "Share"},
      {"screenshot_saved", "Snímek byl uložen", "The picture was saved"},
      // settings
      {"settings_title", "Nastavení", "Settings"},
      {"settings_language", "Jazyk", "Language"},
      {"settings_quality", "Kvalita grafiky", "Graphics quality"},
      {"settings_auto_quality", "Automatická kvalita", "Automatic quality"},
      {"settings_tutorial", "Zobrazit nápovědu", "Show the tutorial"},
      {"settings_about", "O aplikaci", "About"},
      {"settings_version", "Verze", "Version"},
      {"settings_clear_cache", "Vymazat mezipaměť", "Clear the cache"},
      {"lang_czech", "Čeština", "Czech"},
      {"lang_english", "Angličtina", "English"},
      {"perf_tier_low", "Nízká", "Low"},
      {"perf_tier_medium", "Střední", "Medium"},
      {"perf_tier_high", "Vysoká", "High"},
      {"perf_tier_ultra", "Nejvyšší", "Ultra"},
      // link buttons: addresses differ by language
      {"link_dealer_web", "https://www.vellmora.cz/", "https://www.vellmora.cz/en/"},
      {"link_car_profile", "https://www.vellmora.cz/vuz/", "https://www.vellmora.cz/en/car/"},
      {"link_privacy", "https://www.vellmora.cz/ochrana-osobnich-udaju", "https://www.vellmora.cz/en/privacy"},
      {"link_terms", "https://www.vellmora.cz/podminky", "https://www.vellmora.cz/en/terms"},
      // VIP room
      {"vip_title", "VIP salonek", "VIP lounge"},
      {"vip_enter_code", "Zadejte přístupový kód", "Enter your access code"},
      {"vip_code_placeholder", "Kód", "Code"},
      {"vip_submit", "Vstoupit", "Enter"},
      {"vip_code_invalid", "Neplatný kód", "Invalid code"},
      {"vip_play_video", "Přehrát video", "Play the video"},
      {"vip_exit_video", "Ukončit video", "Leave the video"},
      {"vip_home", "Úvod", "Welcome"},
      {"vip_description", "O vozech", "About the cars"},
      {"vip_colors", "Barvy", "Colours"},
      // tutorial
      {"tutorial_rotate", "Tažením prstu se rozhlédnete", "Drag to look around"},
      {"tutorial_zoom", "Roztažením prstů přiblížíte", "Pinch to zoom"},
      {"tutorial_tap_car", "Klepnutím na vůz zobrazíte detail", "Tap a car to see its details"},
      {"tutorial_tap_floor", "Klepnutím na podlahu se přesunete", "Tap the floor to move"},
      {"tutorial_close", "Rozumím", "Got it"},
      // name tags and teleports
      {"nametag_download", "Klepněte pro stažení", "Tap to download"},
      {"teleport_go", "Přejít", "Go"},
      // configurator
      {"asp_title", "Konfigurátor", "Configurator"},
      {"asp_category_paint", "Lak", "Paint"},
      {"asp_category_wheels", "Kola", "Wheels"},
      {"asp_category_body", "Podvozek a okna", "Chassis and windows"},
      {"asp_color", "Barva", "Colour"},
      {"asp_paint_type", "Typ laku", "Paint type"},
      {"asp_paint_satin", "Saténový", "Satin"},
      {"asp_paint_gloss", "Lesklý", "Gloss"},
      {"asp_paint_matte", "Matný", "Matte"},
      {"asp_paint_chrome", "Chrom", "Chrome"},
      {"asp_wheels", "Disky", "Rims"},
      {"asp_wheel_size", "Velikost kol", "Wheel size"},
      {"asp_wheels_aero", "Aero", "Aero"},
      {"asp_wheels_sport", "Sport", "Sport"},
      {"asp_wheels_terrain", "Terrain", "Terrain"},
      {"asp_elevation", "Světlá výška", "Ride height"},
      {"asp_window_tint", "Tónování oken", "Window tint"},
      {"asp_views", "Pohledy", "Views"},
      {"asp_view_front", "Zepředu", "Front"},
      {"asp_view_side", "Z boku", "Side"},
      {"asp_view_rear", "Zezadu", "Rear"},
      {"asp_screenshot", "Vyfotit", "Take a picture"},
      {"asp_ar", "Zobrazit v prostoru", "View in your space"},
      {"asp_back_to_showroom", "Zpět do showroomu", "Back to the showroom"},
      // augmented reality
      {"ar_title", "Rozšířená realita", "Augmented reality"},
      {"ar_scanning", "Pomalu pohybujte telefonem a hledejte podlahu", "Move your phone slowly to find the floor"},
      {"ar_place_car", "Klepnutím umístíte vůz", "Tap to place the car"},
      {"ar_scale", "Měřítko", "Scale"},
      {"ar_colors", "Barvy vozu", "Car colours"},
      {"ar_reset", "Umístit znovu", "Place again"},
      {"ar_exit", "Ukončit", "Exit"},
      {"ar_not_supported", "Toto zařízení rozšířenou realitu nepodporuje",
       "This device does not support augmented reality"},
      {"ar_camera_permission", "Pro rozšířenou realitu povolte přístup ke kameře",
       "Allow camera access for augmented reality"},
  };
  // Hands out a reference to the static table, so callers can iterate without copying and may keep
  // pointers to its rows.
  return table;
}

// Builds both documents in memory and returns them by value, Czech first; the manifest later
// repeats that order. The language codes are themselves keys of the table, so each package also
// carries the display names of both languages, worded in its own. Another language would need a
// new field in TranslationEntry, a text in every row, and its own document and package here.
std::vector<TranslationPackage> TranslationPackages() {
  using json = nlohmann::ordered_json;
  // The nested pairs are read as a JSON object, and the ordered type keeps LanguageCode ahead of
  // the texts; the plain json type would sort the keys by name. Translation is made an explicit
  // object so that it would print as {} and not null even if the table had no rows.
  json cs = {{"LanguageCode", "lang_czech"}, {"Translation", json::object()}};
  json en = {{"LanguageCode", "lang_english"}, {"Translation", json::object()}};
  // One pass fills both documents, so they hold the same keys in the same order. The ordered type
  // searches its keys one after another on every access, which is fine for a table of this size
  // but would grow with the square of a much longer one.
  for (const TranslationEntry& e : TranslationTable()) {
    // Indexing creates a missing key and overwrites a present one. The row ui_save puts "Uložit"
    // here and "Save" in the English document, both under the key ui_save.
    cs["Translation"][e.key] = e.czech;
    en["Translation"][e.key] = e.english;
  }
  // The media names are paired with their documents by hand here, so a swap would deliver the
  // wrong language under a valid name. dump(2) indents by two spaces and leaves accented letters
  // as plain UTF-8 instead of escaping them. The final newline is added separately because dump()
  // does not write one.
  return {{"translation_cs", cs.dump(2) + "\n"}, {"translation_en", en.dump(2) + "\n"}};
}

// Takes the packages as an argument instead of building them again, so the list names exactly what
// the caller holds. Only the names are used and the documents are ignored. For the result of
// TranslationPackages the array holds translation_cs and then translation_en.
std::string TranslationManifest(const std::vector<TranslationPackage>& packages) {
  // Starts as an explicit array: a default JSON value is null, and an empty package list would
  // then print null where a reader expects []. The plain json type is enough, because arrays keep
  // their order in either type.
  nlohmann::json names = nlohmann::json::array();
  for (const TranslationPackage& p : packages) names.push_back(p.mediaName);
  // Indented and closed with a newline in the same way as the packages.
  return names.dump(2) + "\n";
}

}  // namespace contentgen
