/*
 * Supplies the interface's wording in each language it can be shown in, from tables built once
 * while the program's globals are initialized and constant afterwards. The literals pass through a
 * helper that adds the engine's English failure texts, and the result becomes the shared
 * LANGUAGES. It is read in two ways: FileQueue first turns its language into a known one with
 * effective_language and then asks ui_text for a key, which throws when either is missing;
 * failure_text searches the table directly. Many texts carry numbered marks such as %1, which are
 * returned unfilled.
 */
#include "ui/interface_texts.hpp"

#include <stdexcept>

#include "engine/failure_reason.hpp"
#include "settings/interface_languages.hpp"

namespace kotrel {

namespace {

// The English failure texts are the engine's own (engine/failure_english.cpp): the window says a
// failure in English as the log and the command line do. The other languages give them here.
LanguageTable with_english_failure_texts(LanguageTable table) {
  // The English literal below has no fail_ keys, while VietNam and China spell theirs out, so this
  // loop is where English gets them. It has to run before the table becomes the const LANGUAGES,
  // after which nothing can be added. emplace keeps an entry that is already there: a key written
  // in the English literal wins over the engine's text for the same key, and assigning with []
  // would turn that round. table["English"] also creates a missing entry, so the name must be
  // spelled as in the literal; another spelling would start a further language holding only
  // failure texts.
  for (const EnglishText& text : english_failure_texts())
    table["English"].emplace(text.key, std::string(text.text));
  // Returning the by-value parameter moves it, so the filled tables reach LANGUAGES without
  // another copy of the texts. This runs during the initialization of globals. A global in another
  // source file must not read LANGUAGES in its own initializer, because the order between source
  // files is not fixed and the table could still be unbuilt. For the same reason
  // english_failure_texts() has to be able to answer that early.
  return table;
}

}  // namespace

// Symbols outside the Basic Multilingual Plane, the variation selector and the full-width marks
// are written as universal character names so they cannot be lost or swapped by an editor.
const LanguageTable LANGUAGES = with_english_failure_texts({
    {"English",
     {
         {"title", "Kotrel SRT Translator"},
         {"header", "Kotrel SRT Translator"},
         {"lang_label", "\U0001F310 App Interface:"},
         {"lbl_input", "\U0001F4C1 Input Subtitle File (.srt):"},
         {"btn_browse_in", "Browse..."},
         {"lbl_output", "\U0001F4BE Output Subtitle File (.srt):"},
         {"btn_browse_out", "Browse..."},
         {"lbl_target_lang", "\U0001F3AF Target Output Language:"},
         {"lbl_options_title", "\u2699\uFE0F Normalization & Filter Options (Default: Unchecked):"},
         {"opt_num4", "Convert 4-digit numbers to words (2000 -> hai nghìn)"},
         {"opt_num3", "Convert 3-digit numbers to words (345 -> ba trăm bốn mươi lăm)"},
         {"opt_num2", "Convert 2-digit numbers to words (25 -> hai mươi lăm)"},
         {"opt_clean", "Remove extra whitespace & normalize text"},
         {"lbl_translation_options", "\U0001F4DD Translation Options (Default: Unchecked):"},
         {"opt_keep_lines", "Keep each cue's line breaks"},
         {"opt_bilingual", "Bilingual: the original under the translation"},
         {"opt_sentences", "Translate sentences split across cues whole"},
         {"opt_media_names", "Media-server file names (movie.vi.srt)"},
         {"lbl_source_lang", "Source language:"},
         {"source_auto", "Automatic"},
         {"btn_start", "\u25BA   START TRANSLATING & NORMALIZING SUBTITLES"},
         {"btn_start_running", "\u23F3   TRANSLATING... PLEASE WAIT"},
         {"lbl_log", "\U0001F4DC Activity Log:"},
         {"err_invalid_input", "Please select a valid Input SRT file!"},
         {"err_invalid_output", "Please specify a valid Output SRT file!"},
         {"err_same_file",
          "The Output file is the Input file itself! Please specify a different Output SRT file."},
         {"err_no_translator",
          "The translation component is not installed. Please run install.bat to install it."},
         {"success_msg", "Subtitle file translated and normalized successfully!"},
         {"success_untranslated",
          "%1 of %2 subtitle blocks could not be translated and were kept in the original "
          "language."},
         {"err_msg", "An error occurred:"},
         {"browse_in_title", "Select Input SRT Subtitle File"},
         {"browse_out_title", "Save Output SRT Subtitle File"},
         {"btn_stop", "\u25A0   STOP"},
         {"waiting_service", "Waiting for the translation service... %1 s"},
         {"ask_overwrite_title", "Replace file?"},
         {"ask_overwrite",
          "The Output file already exists:\n\n%1\n\nReplace it with the translation?"},
         {"btn_yes", "Yes"},
         {"btn_no", "No"},
         {"btn_open_file", "Open subtitle"},
         {"btn_open_folder", "Open folder"},
         {"col_file", "Input file"},
         {"col_output", "Output file"},
         {"col_state", "State"},
         {"state_waiting", "waiting"},
         {"state_running", "translating %1%"},
         {"state_done", "done"},
         {"state_failed", "failed: %1"},
         {"state_stopped", "stopped"},
         {"queue_summary", "%1 written, %2 failed, %3 subtitle blocks left untranslated."},
         {"arg_ignored", "ignored argument \"%1\" (the window opens existing files)"},
     }},
    {"VietNam",
     {
         {"title", "Kotrel SRT Translator"},
         {"header", "Kotrel SRT Translator"},
         {"lang_label", "\U0001F310 Giao diện:"},
         {"lbl_input", "\U0001F4C1 Chọn file phụ đề Input (.srt):"},
         {"btn_browse_in", "Chọn file..."},
         {"lbl_output", "\U0001F4BE File phụ đề Output (.srt):"},
         {"btn_browse_out", "Lưu file..."},
         {"lbl_target_lang", "\U0001F3AF Ngôn ngữ Output cần dịch sang:"},
         {"lbl_options_title", "\u2699\uFE0F Tùy chọn chuẩn hóa bộ lọc (Mặc định không chọn):"},
         {"opt_num4", "Đổi số 4 chữ số thành chữ (2000 -> hai nghìn)"},
         {"opt_num3", "Đổi số 3 chữ số thành chữ (345 -> ba trăm bốn mươi lăm)"},
         {"opt_num2", "Đổi số 2 chữ số thành chữ (25 -> hai mươi lăm)"},
         {"opt_clean", "Xóa khoảng trắng thừa & chuẩn hóa"},
         {"lbl_translation_options", "\U0001F4DD Tùy chọn dịch (Mặc định không chọn):"},
         {"opt_keep_lines", "Giữ nguyên xuống dòng của từng phụ đề"},
         {"opt_bilingual", "Song ngữ: câu gốc bên dưới bản dịch"},
         {"opt_sentences", "Dịch trọn câu bị tách qua nhiều phụ đề"},
         {"opt_media_names", "Tên file cho media server (movie.vi.srt)"},
         {"lbl_source_lang", "Ngôn ngữ nguồn:"},
         {"source_auto", "Tự động nhận diện"},
         {"btn_start", "\u25BA   BẮT ĐẦU DỊCH & CHUẨN HÓA PHỤ ĐỀ"},
         {"btn_start_running", "\u23F3   ĐANG DỊCH & CHUẨN HÓA... VUI LÒNG ĐỢI"},
         {"lbl_log", "\U0001F4DC Nhật ký xử lý:"},
         {"err_invalid_input", "Vui lòng chọn một file phụ đề Input (.srt) hợp lệ!"},
         {"err_invalid_output", "Vui lòng chỉ định đường dẫn file Output (.srt)!"},
         {"err_same_file",
          "File Output trùng với file Input! Vui lòng chỉ định một file Output (.srt) khác."},
         {"err_no_translator",
          "Chưa cài đặt thành phần dịch thuật. Vui lòng chạy install.bat để cài đặt."},
         {"success_msg", "Đã dịch và chuẩn hóa phụ đề thành công!"},
         {"success_untranslated",
          "%1 trên %2 khối phụ đề không dịch được và được giữ nguyên ngôn ngữ gốc."},
         {"err_msg", "Có lỗi xảy ra:"},
         {"browse_in_title", "Chọn file phụ đề SRT"},
         {"browse_out_title", "Lưu file phụ đề SRT"},
         {"btn_stop", "\u25A0   DỪNG"},
         {"waiting_service", "Đang chờ dịch vụ dịch thuật... %1 giây"},
         {"ask_overwrite_title", "Ghi đè file?"},
         {"ask_overwrite", "File Output đã tồn tại:\n\n%1\n\nGhi đè file này bằng bản dịch?"},
         {"btn_yes", "Có"},
         {"btn_no", "Không"},
         {"btn_open_file", "Mở phụ đề"},
         {"btn_open_folder", "Mở thư mục"},
         {"col_file", "File Input"},
         {"col_output", "File Output"},
         {"col_state", "Trạng thái"},
         {"state_waiting", "đang chờ"},
         {"state_running", "đang dịch %1%"},
         {"state_done", "xong"},
         {"state_failed", "lỗi: %1"},
         {"state_stopped", "đã dừng"},
         {"queue_summary", "Đã ghi %1 file, %2 file lỗi, %3 khối phụ đề chưa dịch được."},
         {"arg_ignored", "bỏ qua tham số \"%1\" (chương trình chỉ mở các file có sẵn)"},
         {"service_server", "máy chủ dịch tại %1"},
         {"fail_unclassified", "%1"},
         {"fail_input_missing", "File Input '%1' không tồn tại."},
         {"fail_cannot_open", "Không mở được file '%1': %2"},
         {"fail_cannot_read", "Không đọc được file '%1': %2"},
         {"fail_input_too_large",
          "Không đọc được file '%1': file lớn hơn 2 GiB, quá lớn so với bất kỳ file phụ đề nào."},
         {"fail_input_not_regular",
          "Không đọc được '%1': đây không phải là file thông thường (mà là thiết bị, pipe hoặc "
          "socket)."},
         {"fail_input_changed",
          "File '%1' đã bị thay đổi trong lúc đang dịch, nên bản dịch không được ghi đè lên file "
          "và các thay đổi vẫn được giữ nguyên. Hãy dịch lại."},
         {"fail_cannot_write", "Không ghi được file '%1': %2"},
         {"fail_cannot_create_folder", "Không tạo được thư mục '%1': %2"},
         {"fail_cannot_use", "Không dùng được '%1': %2"},
         {"fail_stdout_failed", "Không ghi được ra đầu ra chuẩn (standard output): %1"},
         {"fail_stdout_closed",
          "Không ghi được ra đầu ra chuẩn (standard output): đầu ra này đã bị đóng từ lúc "
          "chương trình khởi động."},
         {"fail_not_subrip",
          "'%1' không phải là file SubRip: không tìm thấy dòng thời gian nào (dạng "
          "00:00:01,000 --> 00:00:04,000). Hãy kiểm tra xem đây có đúng là file phụ đề SubRip "
          "(.srt) không."},
         {"fail_not_subrip_utf16",
          "'%1' không phải là file SubRip dạng UTF-8: có vẻ đây là văn bản %2 không có BOM "
          "(byte-order mark). Hãy dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8, hoặc "
          "chạy kotrel-srt-translate --encoding %2."},
         {"fail_webvtt",
          "'%1' là file WebVTT, không phải file SubRip. Hãy chuyển file sang SubRip (.srt) bằng "
          "một trình biên tập phụ đề trước."},
         {"fail_microdvd",
          "'%1' không phải là file SubRip: đây là phụ đề MicroDVD, tính theo khung hình video "
          "thay vì theo thời gian. Hãy chuyển file sang SubRip (.srt) bằng một trình biên tập "
          "phụ đề trước."},
         {"fail_substation",
          "'%1' không phải là file SubRip: đây là phụ đề SubStation Alpha (.ssa/.ass). Hãy "
          "chuyển file sang SubRip (.srt) bằng một trình biên tập phụ đề trước."},
         {"fail_utf16_without_mark",
          "'%1' là văn bản %2 không có BOM (byte-order mark). Hãy dùng trình soạn thảo văn bản "
          "lưu lại file dưới dạng UTF-8, hoặc chạy kotrel-srt-translate --encoding %2."},
         {"fail_invalid_utf8",
          "'%1' không phải là văn bản UTF-8 hợp lệ (byte không hợp lệ ở vị trí %2)."},
         {"fail_damaged_utf8",
          "'%1' là văn bản UTF-8 bị hỏng một số byte (byte hỏng đầu tiên ở vị trí %2). Hãy sửa "
          "file, hoặc dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8."},
         {"fail_wrong_encoding",
          "'%1' không phải là văn bản %2 hợp lệ (byte không hợp lệ ở vị trí %3). Hãy kiểm tra "
          "lại bảng mã đã chọn bằng --encoding, hoặc dùng --encoding auto."},
         {"fail_damaged_with_mark",
          "'%1' là văn bản %2 (file bắt đầu bằng BOM của bảng mã này) nhưng bị hỏng ở byte %3. "
          "Hãy sửa file, hoặc dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8."},
         {"fail_damaged_iso_2022",
          "'%1' chứa các chuỗi escape của văn bản %2 nhưng bị hỏng ở byte %3. Hãy dùng trình "
          "soạn thảo văn bản lưu lại file dưới dạng UTF-8, hoặc chỉ rõ bảng mã cho "
          "kotrel-srt-translate --encoding NAME."},
         {"fail_unknown_encoding",
          "'%1' không phải là văn bản UTF-8 hợp lệ và không nhận diện chắc chắn được bảng mã của "
          "file. Hãy dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8, hoặc chỉ rõ bảng "
          "mã cho kotrel-srt-translate --encoding NAME."},
         {"fail_unsure_encoding",
          "'%1' không phải là văn bản UTF-8 hợp lệ và không nhận diện chắc chắn được bảng mã của "
          "file (có thể là %2). Hãy dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8, "
          "hoặc chỉ rõ bảng mã cho kotrel-srt-translate --encoding NAME."},
         {"fail_unsure_encodings",
          "'%1' không phải là văn bản UTF-8 hợp lệ và không nhận diện chắc chắn được bảng mã của "
          "file (có thể là %2 hoặc %3). Hãy dùng trình soạn thảo văn bản lưu lại file dưới dạng "
          "UTF-8, hoặc chỉ rõ bảng mã cho kotrel-srt-translate --encoding NAME."},
         {"fail_unreachable", "Không kết nối được tới %1: %2"},
         {"fail_timed_out", "%1 không phản hồi kịp thời: %2"},
         {"fail_network_library", "Không khởi động được thư viện mạng (libcurl)."},
         {"fail_request_not_prepared", "Không chuẩn bị được yêu cầu gửi tới %1."},
         {"fail_service_blocked",
          "%1 đang chặn các yêu cầu từ mạng này (HTTP %2): dịch vụ trả về trang cảnh báo lưu "
          "lượng bất thường."},
         {"fail_refused", "%1 từ chối yêu cầu (HTTP %2)."},
         {"fail_refused_saying", "%1 từ chối yêu cầu: %2 (HTTP %3)."},
         {"fail_too_many_requests", "%1 từ chối yêu cầu: quá nhiều yêu cầu (HTTP %2)."},
         {"fail_unavailable", "%1 hiện không khả dụng hoặc đang giới hạn yêu cầu (HTTP %2)."},
         {"fail_server_error", "%1 gặp lỗi máy chủ (HTTP %2)."},
         {"fail_redirected", "%1 chuyển hướng yêu cầu (HTTP %2)."},
         {"fail_redirected_to", "%1 chuyển hướng yêu cầu tới %2 (HTTP %3)."},
         {"fail_impossible_status",
          "%1 trả về một câu trả lời với mã trạng thái không thể có %2; có thể một trang đăng "
          "nhập hoặc một proxy đang chắn giữa đường."},
         {"fail_answer_without_content",
          "%1 trả về một câu trả lời không có nội dung (HTTP 204); có thể một trang đăng nhập "
          "hoặc một proxy đang chắn giữa đường."},
         {"fail_empty_answer",
          "%1 trả về một câu trả lời rỗng (HTTP %2); có thể một trang đăng nhập hoặc một proxy "
          "đang chắn giữa đường."},
         {"fail_web_page_answer",
          "%1 trả về một trang web thay vì bản dịch (HTTP %2); có thể một trang đăng nhập hoặc "
          "một proxy đang chắn giữa đường."},
         {"fail_unexpected_answer", "Câu trả lời không đúng dạng từ %1: %2."},
         {"fail_answer_too_large", "câu trả lời quá lớn"},
         {"fail_answer_not_json", "câu trả lời không phải JSON hợp lệ"},
         {"fail_translation_unknown_form", "một bản dịch có dạng không xác định"},
         {"fail_expected_one_translation", "cần 1 bản dịch, nhận được %1"},
         {"fail_expected_translations", "cần %1 bản dịch, nhận được %2"},
         {"fail_no_translation", "câu trả lời không chứa bản dịch"},
         {"fail_not_a_translation_list", "câu trả lời không phải là danh sách bản dịch"},
         {"fail_no_translations", "câu trả lời không chứa bản dịch nào"},
         {"fail_no_language_list", "câu trả lời không chứa danh sách ngôn ngữ"},
         {"fail_language_unknown_form", "một ngôn ngữ có dạng không xác định"},
         {"fail_all_ways_blocked",
          "%1 đang chặn các yêu cầu từ mạng này (client %2). Hãy đợi một lúc (việc chặn thường "
          "kéo dài từ vài phút đến vài giờ), thử một mạng khác, hoặc đặt biến %3 để dùng Cloud "
          "Translation API chính thức."},
         {"fail_no_way_works",
          "%3 Hiện không còn cách nào dùng được %1 mà không cần API key (client %2)."},
         {"fail_bad_endpoint_address",
          "Địa chỉ dịch vụ dịch (%1) phải là một địa chỉ http:// hoặc https://, ví dụ "
          "https://translate.googleapis.com."},
         {"fail_bad_key_characters",
          "API key trong %1 chứa ký tự mà không API key nào có; hãy đặt lại."},
         {"fail_no_translator",
          "Bản chương trình này được dựng không kèm thành phần dịch thuật. Vui lòng chạy "
          "install.bat để cài đặt."},
         {"fail_wait_seconds", "Hãy đợi %1 giây rồi thử lại."},
         {"fail_wait_a_while", "Hãy đợi một lúc rồi thử lại."},
         {"fail_quota_used_up",
          "Hạn mức của API key đã dùng hết: hãy thử lại khi hạn mức được đặt lại, hoặc tăng hạn "
          "mức trong Google Cloud console."},
         {"fail_check_address", "Hãy kiểm tra lại địa chỉ trong %1."},
         {"fail_check_key", "Hãy kiểm tra lại khóa trong %1."},
         {"fail_nothing_translated", "Không dịch được dòng phụ đề nào. Lỗi gần nhất: %1"},
         {"fail_client_not_created", "Không khởi tạo được thành phần dịch thuật."},
         {"fail_empty_translation", "dịch vụ trả về một bản dịch rỗng"},
         {"fail_translation_count", "dịch vụ trả về %1 bản dịch cho %2 đoạn văn bản"},
         {"fail_job_failed", "Tác vụ dịch gặp lỗi không mong đợi."},
         {"fail_cancelled", "Đã hủy: tác vụ đã dừng và không có gì được ghi."},
     }},
    {"China",
     {
         {"title", "Kotrel SRT Translator"},
         {"header", "Kotrel SRT Translator"},
         {"lang_label", "\U0001F310 界面语言:"},
         {"lbl_input", "\U0001F4C1 选择输入 SRT 字幕文件:"},
         {"btn_browse_in", "选择文件..."},
         {"lbl_output", "\U0001F4BE 输出 SRT 字幕文件:"},
         {"btn_browse_out", "保存文件..."},
         {"lbl_target_lang", "\U0001F3AF 目标输出语言:"},
         {"lbl_options_title", "\u2699\uFE0F 规范化与过滤选项 (默认未勾选):"},
         {"opt_num4", "将4位数转换为文字 (2000 -> hai nghìn)"},
         {"opt_num3", "将3位数转换为文字 (345 -> ba trăm bốn mươi lăm)"},
         {"opt_num2", "将2位数转换为文字 (25 -> hai mươi lăm)"},
         {"opt_clean", "删除多余空格并规范化文本"},
         {"lbl_translation_options", "\U0001F4DD 翻译选项 (默认未勾选):"},
         {"opt_keep_lines", "保留每条字幕的换行"},
         {"opt_bilingual", "双语：译文下方保留原文"},
         {"opt_sentences", "跨字幕的句子整句翻译"},
         {"opt_media_names", "媒体服务器文件名 (movie.vi.srt)"},
         {"lbl_source_lang", "源语言:"},
         {"source_auto", "自动检测"},
         {"btn_start", "\u25BA   开始翻译与规范化字幕"},
         {"btn_start_running", "\u23F3   正在翻译... 请稍候"},
         {"lbl_log", "\U0001F4DC 运行日志:"},
         {"err_invalid_input", "请选择有效的输入 SRT 字幕文件\uFF01"},
         {"err_invalid_output", "请指定有效的输出 SRT 字幕文件\uFF01"},
         {"err_same_file", "输出文件与输入文件是同一个文件\uFF01请指定其他输出 SRT 字幕文件。"},
         {"err_no_translator", "翻译组件未安装。请运行 install.bat 进行安装。"},
         {"success_msg", "SRT 字幕文件翻译与规范化成功\uFF01"},
         {"success_untranslated", "%2 个字幕块中有 %1 个无法翻译，已保留原文。"},
         {"err_msg", "发生错误:"},
         {"browse_in_title", "选择输入 SRT 字幕文件"},
         {"browse_out_title", "保存输出 SRT 字幕文件"},
         {"btn_stop", "\u25A0   停止"},
         {"waiting_service", "正在等待翻译服务... %1 秒"},
         {"ask_overwrite_title", "替换文件?"},
         {"ask_overwrite", "输出文件已存在:\n\n%1\n\n要用译文替换它吗?"},
         {"btn_yes", "是"},
         {"btn_no", "否"},
         {"btn_open_file", "打开字幕"},
         {"btn_open_folder", "打开文件夹"},
         {"col_file", "输入文件"},
         {"col_output", "输出文件"},
         {"col_state", "状态"},
         {"state_waiting", "等待中"},
         {"state_running", "正在翻译 %1%"},
         {"state_done", "完成"},
         {"state_failed", "失败: %1"},
         {"state_stopped", "已停止"},
         {"queue_summary", "已写入 %1 个文件, %2 个失败, %3 个字幕块未能翻译。"},
         {"arg_ignored", "已忽略参数 \"%1\" (只能打开已存在的文件)"},
         {"service_server", "位于 %1 的翻译服务器"},
         {"fail_unclassified", "%1"},
         {"fail_input_missing", "输入文件“%1”不存在。"},
         {"fail_cannot_open", "无法打开文件“%1”：%2"},
         {"fail_cannot_read", "无法读取文件“%1”：%2"},
         {"fail_input_too_large", "无法读取文件“%1”：文件超过 2 GiB，远大于任何字幕文件。"},
         {"fail_input_not_regular", "无法读取“%1”：它不是普通文件（而是设备、管道或套接字）。"},
         {"fail_input_changed",
          "“%1”在翻译过程中被修改，因此译文没有覆盖它，修改已保留。请重新翻译。"},
         {"fail_cannot_write", "无法写入文件“%1”：%2"},
         {"fail_cannot_create_folder", "无法创建文件夹“%1”：%2"},
         {"fail_cannot_use", "无法使用“%1”：%2"},
         {"fail_stdout_failed", "无法写入标准输出：%1"},
         {"fail_stdout_closed", "无法写入标准输出：程序启动时它已被关闭。"},
         {"fail_not_subrip",
          "“%1”不是 SubRip 文件：未找到时间轴行（例如 00:00:01,000 --> 00:00:04,000）。请确认它是 "
          "SubRip (.srt) 字幕文件。"},
         {"fail_not_subrip_utf16",
          "“%1”不是 UTF-8 编码的 SubRip 文件：它看起来是不带字节顺序标记 (BOM) 的 %2 文本。请用文本"
          "编辑器将其另存为 UTF-8，或使用 kotrel-srt-translate --encoding %2。"},
         {"fail_webvtt",
          "“%1”是 WebVTT 文件，不是 SubRip 文件。请先用字幕编辑器将其转换为 SubRip (.srt)。"},
         {"fail_microdvd",
          "“%1”不是 SubRip 文件：它是 MicroDVD 字幕，按视频帧计数而不是给出时间。请先用字幕编辑器"
          "将其转换为 SubRip (.srt)。"},
         {"fail_substation",
          "“%1”不是 SubRip 文件：它是 SubStation Alpha (.ssa/.ass) 字幕。请先用字幕编辑器将其转换"
          "为 SubRip (.srt)。"},
         {"fail_utf16_without_mark",
          "“%1”是不带字节顺序标记 (BOM) 的 %2 文本。请用文本编辑器将其另存为 UTF-8，或使用 "
          "kotrel-srt-translate --encoding %2。"},
         {"fail_invalid_utf8", "“%1”不是有效的 UTF-8 文本（偏移量 %2 处有无效字节）。"},
         {"fail_damaged_utf8",
          "“%1”是含有损坏字节的 UTF-8 文本（第一个位于偏移量 %2 处）。请修复它，或用文本编辑器将其"
          "另存为 UTF-8。"},
         {"fail_wrong_encoding",
          "“%1”不是有效的 %2 文本（偏移量 %3 处有无效字节）。请检查用 --encoding "
          "指定的编码，或使用 "
          "--encoding auto。"},
         {"fail_damaged_with_mark",
          "“%1”是 %2 文本（以该编码的字节顺序标记开头），但在第 %3 字节处损坏。请修复它，或用文本"
          "编辑器将其另存为 UTF-8。"},
         {"fail_damaged_iso_2022",
          "“%1”含有 %2 文本的转义序列，但在第 %3 字节处损坏。请用文本编辑器将其另存为 UTF-8，或用 "
          "kotrel-srt-translate --encoding NAME 指定其编码。"},
         {"fail_unknown_encoding",
          "“%1”不是有效的 UTF-8 文本，且无法确定其编码。请用文本编辑器将其另存为 UTF-8，或用 "
          "kotrel-srt-translate --encoding NAME 指定其编码。"},
         {"fail_unsure_encoding",
          "“%1”不是有效的 UTF-8 文本，且无法确定其编码（可能是 %2）。请用文本编辑器将其另存为 "
          "UTF-8，或用 kotrel-srt-translate --encoding NAME 指定其编码。"},
         {"fail_unsure_encodings",
          "“%1”不是有效的 UTF-8 文本，且无法确定其编码（可能是 %2 或 %3）。请用文本编辑器将其另存"
          "为 UTF-8，或用 kotrel-srt-translate --encoding NAME 指定其编码。"},
         {"fail_unreachable", "无法连接到 %1：%2"},
         {"fail_timed_out", "%1 未能及时响应：%2"},
         {"fail_network_library", "无法启动网络库 (libcurl)。"},
         {"fail_request_not_prepared", "无法准备发送给 %1 的请求。"},
         {"fail_service_blocked",
          "%1 正在阻止来自此网络的请求 (HTTP %2)：它返回了“异常流量”页面。"},
         {"fail_refused", "%1 拒绝了请求 (HTTP %2)。"},
         {"fail_refused_saying", "%1 拒绝了请求：%2 (HTTP %3)。"},
         {"fail_too_many_requests", "%1 拒绝了请求：请求过多 (HTTP %2)。"},
         {"fail_unavailable", "%1 暂不可用或正在限制请求 (HTTP %2)。"},
         {"fail_server_error", "%1 发生服务器错误 (HTTP %2)。"},
         {"fail_redirected", "%1 重定向了请求 (HTTP %2)。"},
         {"fail_redirected_to", "%1 将请求重定向到 %2 (HTTP %3)。"},
         {"fail_impossible_status",
          "%1 返回了带有不可能的状态码 %2 的应答；可能有登录页面或代理挡在中间。"},
         {"fail_answer_without_content",
          "%1 返回了没有内容的应答 (HTTP 204)；可能有登录页面或代理挡在中间。"},
         {"fail_empty_answer", "%1 返回了空应答 (HTTP %2)；可能有登录页面或代理挡在中间。"},
         {"fail_web_page_answer",
          "%1 返回了网页而不是译文 (HTTP %2)；可能有登录页面或代理挡在中间。"},
         {"fail_unexpected_answer", "无法识别来自 %1 的应答：%2。"},
         {"fail_answer_too_large", "应答过大"},
         {"fail_answer_not_json", "应答不是有效的 JSON"},
         {"fail_translation_unknown_form", "某条译文的格式未知"},
         {"fail_expected_one_translation", "应有 1 条译文，实际收到 %1 条"},
         {"fail_expected_translations", "应有 %1 条译文，实际收到 %2 条"},
         {"fail_no_translation", "应答中没有译文"},
         {"fail_not_a_translation_list", "应答不是译文列表"},
         {"fail_no_translations", "应答中没有任何译文"},
         {"fail_no_language_list", "应答中没有语言列表"},
         {"fail_language_unknown_form", "某个语言条目的格式未知"},
         {"fail_all_ways_blocked",
          "%1 正在阻止来自此网络的请求（客户端 %2）。请稍等一段时间（此类封锁会持续几分钟到几小时）"
          "，换一个网络，或设置 %3 以使用官方 Cloud Translation API。"},
         {"fail_no_way_works", "%3 目前没有任何无需 API 密钥即可使用 %1 的方式（客户端 %2）。"},
         {"fail_bad_endpoint_address",
          "翻译服务地址 (%1) 必须是 http:// 或 https:// 地址，例如 "
          "https://translate.googleapis.com。"},
         {"fail_bad_key_characters",
          "%1 中的 API 密钥含有任何 API 密钥都不会有的字符，请重新设置。"},
         {"fail_no_translator", "此版本的程序构建时未包含翻译组件。请运行 install.bat 进行安装。"},
         {"fail_wait_seconds", "请等待 %1 秒后重试。"},
         {"fail_wait_a_while", "请稍等片刻后重试。"},
         {"fail_quota_used_up",
          "API 密钥的配额已用完：请在配额重置后重试，或在 Google Cloud 控制台中提高配额。"},
         {"fail_check_address", "请检查 %1 中的地址。"},
         {"fail_check_key", "请检查 %1 中的密钥。"},
         {"fail_nothing_translated", "没有任何字幕文本被翻译。最后一个错误：%1"},
         {"fail_client_not_created", "无法创建翻译客户端。"},
         {"fail_empty_translation", "服务返回了空译文"},
         {"fail_translation_count", "服务为 %2 条文本返回了 %1 条译文"},
         {"fail_job_failed", "翻译任务发生意外错误。"},
         {"fail_cancelled", "已取消：任务已停止，未写入任何内容。"},
     }},
});

// Copies the names from the settings side into strings, in their order, so the list of languages
// is written down there and not a second time here. Each name has to be a key of LANGUAGES above:
// for one that is not, effective_language gives "English" and ui_text throws. Adding a language
// therefore takes two steps, the name there and a full table here under the same spelling. The
// vector holds its own strings and does not read LANGUAGES, so it does not depend on the tables
// being built first.
const std::vector<std::string> INTERFACE_LANGUAGES(INTERFACE_LANGUAGE_NAMES.begin(),
                                                   INTERFACE_LANGUAGE_NAMES.end());

// Strict lookup: both the language and the key must exist, or std::out_of_range is thrown. A
// caller whose language name may be unknown passes it through effective_language first, as
// FileQueue::text does. The text comes back raw, with marks such as %1 still in it, and the caller
// puts the values in. For a row at 40 percent, ui_text("VietNam", "state_running") gives "đang
// dịch %1%", and FileQueue::state_text makes it "đang dịch 40%".
const std::string& ui_text(std::string_view language, std::string_view key) {
  // The names the table knows are English, VietNam and China. With "China" the search finds the
  // Chinese table, and the key is then looked up in that one alone; with "French" it gives end(),
  // which must not be dereferenced, so the check has to come before table->second is touched. find
  // is used and not [] because LANGUAGES is const and [] would have to insert a missing name.
  const auto table = LANGUAGES.find(language);
  // An unknown name is an error here and does not quietly become English. The fallback lives in
  // effective_language, so code that skips that step fails at its first text instead of showing
  // the wrong language. The language is checked before the key: when both are unknown, the
  // exception reports the language.
  if (table == LANGUAGES.end()) {
    // The exception carries the rejected name, as in "unknown interface language: French". The
    // view is made a std::string first because a literal and a string_view cannot be joined with
    // +. The message is a copy, so it stays readable even when the buffer behind the view is gone
    // by the time the exception is caught.
    throw std::out_of_range("unknown interface language: " + std::string(language));
  }
  // Marks are numbered so that each translation can order them to suit its grammar, and a number
  // has to mean the same value in all languages. With %1 as 3 and %2 as 120, success_untranslated
  // begins "3 of 120 subtitle blocks" in English, while the Chinese text puts %2 first and begins
  // "120 个字幕块中有 3 个". When a text is edited its marks must keep their numbers: with %1 and %2
  // swapped, the English sentence would speak of 120 of 3 blocks.
  const auto text = table->second.find(key);
  // A text missing from one language is not borrowed from English; the call throws. A new window
  // key must therefore go into all three literals: added to English alone, it works until the
  // interface is switched to VietNam or China. failure_text does not come through here, so a
  // failure key missing from a table does not end in this exception. Renaming a key needs the same
  // care, since callers pass keys as plain strings, such as "state_done" in FileQueue::state_text,
  // and the compiler cannot tell that one no longer exists.
  if (text == table->second.end()) {
    // The message gives the key but not the language whose table was searched, as in "unknown
    // interface text: state_paused". To find the cause, compare the three literals, since the key
    // may be present in one and absent from another.
    throw std::out_of_range("unknown interface text: " + std::string(key));
  }
  // This is a reference into LANGUAGES, not a copy. The table is const and lives as long as the
  // program's globals, so the text neither changes nor moves, and a caller may hold the reference
  // while the program runs. FileQueue::text decodes the bytes with QString::fromStdString, which
  // expects UTF-8. The Vietnamese and Chinese letters and the universal character names all take
  // the encoding the compiler uses for ordinary literals, so the build has to keep that at UTF-8.
  return text->second;
}

// Turns a wanted language into one that has a table, so the result can go to ui_text or
// LANGUAGES.find without a further language check. An unknown name is not an error here: "VietNam"
// stays "VietNam", "French" becomes "English", and applying the function twice changes nothing
// more. The returned view points to a table key or to a literal, never into the argument, so it
// stays valid after the argument's own string is gone.
std::string_view effective_language(std::string_view language) {
  // Only the language is checked, not what its table contains, so ui_text can still throw for a
  // missing key after this step. The iterator is kept because the next line needs the table's own
  // key; handing back the argument would tie the result to the lifetime of the caller's string.
  const auto table = LANGUAGES.find(language);
  // Both arms have to be string_views. With a bare literal beside a std::string key, the
  // conditional would build a temporary std::string, and the returned view would point to freed
  // memory once this statement ends. The fallback name needs a full table of its own: if the
  // English literal above were renamed, unknown languages would still be sent to "English", which
  // would then hold at most the engine's failure texts, and ui_text would throw for a window text
  // such as "title".
  return table == LANGUAGES.end() ? std::string_view("English") : std::string_view(table->first);
}

}  // namespace kotrel
