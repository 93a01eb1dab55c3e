#include "platform/gtk/web_context.h"

#include <fcntl.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <iostream>
#include <string>

#include "core/bridge/origin.h"
#include "core/page/download_name.h"
#include "core/page/download_watch.h"
#include "platform/gtk/folder_pick.h"
#include "platform/gtk/page_notice.h"
#include "platform/posix/environment.h"

namespace qm::gtk {
namespace {

void serve_app_scheme(WebKitURISchemeRequest* request, gpointer user_data) {
  const auto* manifest = static_cast<const AppManifest*>(user_data);
  const std::string uri = webkit_uri_scheme_request_get_uri(request);
  // Only our own host name is served; quillmoor://anything-else gets nothing.
  if (origin_of(uri) != kAppOrigin) {
    GErrorPtr error(g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "not served: %s", uri.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const std::string path_and_query = uri.substr(kAppOrigin.size());
  auto answer = manifest->catalogue->serve(path_and_query.empty() ? "/" : path_and_query);
  if (!answer) {
    GErrorPtr error(
        g_error_new(G_IO_ERROR, G_IO_ERROR_NOT_FOUND, "asset not found: %s", path_and_query.c_str()));
    webkit_uri_scheme_request_finish_error(request, error.get());
    return;
  }
  const gsize size = answer->body.size();
  const GBytesPtr bytes(g_bytes_new(answer->body.data(), size));
  auto stream = GObjectPtr<GInputStream>::adopt(g_memory_input_stream_new_from_bytes(bytes.get()));
  auto response = GObjectPtr<WebKitURISchemeResponse>::adopt(
      webkit_uri_scheme_response_new(stream.get(), static_cast<gint64>(size)));
  webkit_uri_scheme_response_set_status(response.get(), 200, "OK");
  webkit_uri_scheme_response_set_content_type(response.get(), answer->content_type.c_str());
  // Once a header map is set WebKit reads the type from it too, so Content-Type is always in it.
  SoupMessageHeaders* headers = soup_message_headers_new(SOUP_MESSAGE_HEADERS_RESPONSE);
  for (const auto& [name, value] : answer->headers)
    soup_message_headers_append(headers, name.c_str(), value.c_str());
  webkit_uri_scheme_response_set_http_headers(response.get(), headers);  // takes ownership
  webkit_uri_scheme_request_finish_with_response(request, response.get());
}

std::string downloads_folder() {
  const char* folder = g_get_user_special_dir(G_USER_DIRECTORY_DOWNLOAD);
  if (folder != nullptr) return folder;
  GCharPtr fallback(g_build_filename(g_get_home_dir(), "Downloads", nullptr));
  return fallback.get();
}

constexpr const char* kDownloadFailedKey = "qm-download-failed";

std::string download_uri(WebKitDownload* download) {
  const char* uri = webkit_uri_request_get_uri(webkit_download_get_request(download));
  return uri != nullptr ? uri : "";
}

// "Cannot save into <folder>: <reason>", the text a failed save answers the page.
std::string cannot_save(const std::string& folder, const std::string& reason) {
  return "Cannot save into " + folder + ": " + reason;
}

// The Downloads folder, made when missing; fails with the reason when it is no usable folder.
Result<std::string> usable_downloads_folder() {
  std::string folder = downloads_folder();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) return fail(cannot_save(folder, g_strerror(errno)));
  if (!g_file_test(folder.c_str(), G_FILE_TEST_IS_DIR))
    return fail(cannot_save(folder, "it is not a folder"));
  return folder;
}

gboolean decide_download_destination(WebKitDownload* download, gchar* suggested, gpointer) {
  const auto folder = usable_downloads_folder();
  int refused = 0;
  // Each name is reserved by creating it: a name the folder cannot hold fails here with the
  // system's own reason (WebKit would only say "Load request cancelled"), and no other save can
  // take the name between this choice and the write.
  const auto taken = [&refused](const std::string& p) {
    const int fd = g_open(p.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
    if (fd >= 0) {
      g_close(fd, nullptr);
      return false;
    }
    if (errno == EEXIST) return true;
    refused = errno;
    return false;
  };
  auto path = folder.is_ok() ? unique_download_path(folder.value(), suggested ? suggested : "", taken)
                             : Result<std::string>(fail(folder.error_message()));
  if (path.is_ok() && refused != 0) {
    GCharPtr name(g_path_get_basename(path.value().c_str()));
    path = fail(cannot_save(folder.value(), std::string(name.get()) + ": " + g_strerror(refused)));
  }
  if (!path.is_ok()) {
    // Nothing may escape a signal handler: the download ends with the reason instead.
    std::cerr << "quillmoor: download cancelled: " << path.error_message() << "\n";
    g_object_set_data(G_OBJECT(download), kDownloadFailedKey, GINT_TO_POINTER(1));
    DownloadWatch::shared().failed(download_uri(download), path.error_message());
    webkit_download_cancel(download);
    return TRUE;
  }
  // The file there is the empty one reserved above.
  webkit_download_set_allow_overwrite(download, TRUE);
  webkit_download_set_destination(download, path.value().c_str());
  return TRUE;
}

void on_download_failed(WebKitDownload* download, GError* error, gpointer) {
  // Already told: the destination could not be decided and the download was cancelled for it.
  if (g_object_get_data(G_OBJECT(download), kDownloadFailedKey) != nullptr) return;
  // "finished" follows a failure too; the mark keeps it from being told as a success.
  g_object_set_data(G_OBJECT(download), kDownloadFailedKey, GINT_TO_POINTER(1));
  // WebKit's own text ("Load request cancelled") does not say where the file was to go.
  const char* destination = webkit_download_get_destination(download);
  GCharPtr folder(g_path_get_dirname(destination != nullptr ? destination : downloads_folder().c_str()));
  DownloadWatch::shared().failed(
      download_uri(download),
      cannot_save(folder.get(), error != nullptr ? error->message : "the download failed"));
}

void on_download_finished(WebKitDownload* download, gpointer) {
  if (g_object_get_data(G_OBJECT(download), kDownloadFailedKey) != nullptr) return;
  const char* destination = webkit_download_get_destination(download);
  DownloadWatch::shared().saved(download_uri(download), destination != nullptr ? destination : "");
}

void on_download_started(WebKitWebContext*, WebKitDownload* download, gpointer) {
  g_signal_connect(download, "decide-destination", G_CALLBACK(decide_download_destination), nullptr);
  g_signal_connect(download, "failed", G_CALLBACK(on_download_failed), nullptr);
  g_signal_connect(download, "finished", G_CALLBACK(on_download_finished), nullptr);
}

}  // namespace

ProfileFolders profile_folders(const std::string& identifier) {
  GCharPtr former(g_build_filename(g_get_user_data_dir(), identifier.c_str(), nullptr));
  // Not GLib's cache folder: GLib keeps its first answer, and an unusable one is replaced later.
  auto cache_home = xdg_base_dir(process_environment(), "XDG_CACHE_HOME", ".cache");
  if (!cache_home) cache_home = g_get_user_cache_dir();  // no HOME: GLib asks the password database
  GCharPtr cache(g_build_filename(cache_home->c_str(), identifier.c_str(), nullptr));
  auto config_home = xdg_base_dir(process_environment(), "XDG_CONFIG_HOME", ".config");
  return {std::string(former.get()) + "-webview", cache.get(), former.get(), config_home.value_or("")};
}

GObjectPtr<WebKitWebContext> make_web_context(const AppManifest& manifest, const StartFolders& folders) {
  // Every folder named here exists: the web process's sandbox ends the program on one that does not.
  const std::string& data = folders.data;
  auto data_manager = GObjectPtr<WebKitWebsiteDataManager>::adopt(WEBKIT_WEBSITE_DATA_MANAGER(
      g_object_new(WEBKIT_TYPE_WEBSITE_DATA_MANAGER, "base-data-directory", data.c_str(),
                   "base-cache-directory", folders.cache.c_str(), nullptr)));
  GObjectPtr<WebKitWebContext> context;
  {
    // WebKit opens an EGL display for this process while it makes the context; only accelerated
    // compositing would use it, which the views never turn on (their hardware-acceleration policy
    // is "never"). Under Mesa that display maps the GL driver and LLVM, tens of MB for good and
    // a noticeable part of the start. With no EGL vendor to load WebKit takes this process as
    // without GL and paints through shared memory, as it does anyway. Put back at once: the web
    // process, started later, inherits the environment and needs its own display.
    const ScopedEnvironmentValue no_egl_here("__EGL_VENDOR_LIBRARY_FILENAMES",
                                             "/dev/null/no-egl-vendor.json");
    context = GObjectPtr<WebKitWebContext>::adopt(
        webkit_web_context_new_with_website_data_manager(data_manager.get()));
  }
  WebKitWebContext* ctx = context.get();
  if (!folders.notice.empty()) set_start_notice(ctx, folders.notice);

  // Not the document-viewer model: it keeps no memory cache at all, so every module the page
  // preloads is dropped and fetched again when the module loader asks for it (the start fetched
  // each editor module two or three times). The page is small and served locally; this model's
  // memory cache holds it whole without raising the idle memory.
  webkit_web_context_set_cache_model(ctx, WEBKIT_CACHE_MODEL_DOCUMENT_BROWSER);
  webkit_web_context_set_sandbox_enabled(ctx, TRUE);
  prepare_folder_picks(ctx, folders);

  const std::string scheme(kAppScheme);
  webkit_web_context_register_uri_scheme(ctx, scheme.c_str(), serve_app_scheme,
                                         const_cast<AppManifest*>(&manifest), nullptr);
  WebKitSecurityManager* security = webkit_web_context_get_security_manager(ctx);
  webkit_security_manager_register_uri_scheme_as_secure(security, scheme.c_str());
  webkit_security_manager_register_uri_scheme_as_cors_enabled(security, scheme.c_str());

  // Notifications for our own origin only (the focus timer uses them).
  const GOwned<WebKitSecurityOrigin, webkit_security_origin_unref> own(
      webkit_security_origin_new(scheme.c_str(), std::string(kAppHost).c_str(), 0));
  const GOwned<GList, g_list_free> allowed(g_list_append(nullptr, own.get()));  // borrows the origin
  webkit_web_context_initialize_notification_permissions(ctx, allowed.get(), nullptr);

  g_signal_connect(ctx, "download-started", G_CALLBACK(on_download_started), nullptr);
  return context;
}

}  // namespace qm::gtk
