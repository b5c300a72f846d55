#include "ui/interface_texts.hpp"

#include <stdexcept>

#include "settings/interface_languages.hpp"

namespace kotrel {

// Symbols outside the Basic Multilingual Plane, the variation selector and the full-width marks
// are written as universal character names so they cannot be lost or swapped by an editor.
const LanguageTable LANGUAGES = {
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
         {"service_google", "Google Translate"},
         {"service_server", "the translation server at %1"},
         {"fail_input_missing", "The input file '%1' does not exist."},
         {"fail_cannot_open", "Could not open '%1': %2"},
         {"fail_cannot_read", "Could not read '%1': %2"},
         {"fail_input_too_large",
          "Could not read '%1': it is larger than 2 GiB, far beyond any subtitle file."},
         {"fail_input_not_regular",
          "Could not read '%1': it is not a regular file (a device, a pipe or a socket)."},
         {"fail_input_changed",
          "'%1' was changed while it was being translated, so its translation was not written "
          "over it and the changes are kept. Translate it again."},
         {"fail_cannot_write", "Could not write '%1': %2"},
         {"fail_cannot_create_folder", "Could not create folder '%1': %2"},
         {"fail_not_subrip",
          "'%1' is not a SubRip file: no timing lines (like 00:00:01,000 --> 00:00:04,000) were "
          "found. Check that it is a SubRip (.srt) subtitle file."},
         {"fail_webvtt",
          "'%1' is a WebVTT file, not a SubRip file. Convert it to SubRip (.srt) with a subtitle "
          "editor first."},
         {"fail_microdvd",
          "'%1' is not a SubRip file: it holds MicroDVD subtitles, which count video frames "
          "instead of giving times. Convert it to SubRip (.srt) with a subtitle editor first."},
         {"fail_substation",
          "'%1' is not a SubRip file: it holds SubStation Alpha (.ssa/.ass) subtitles. Convert it "
          "to SubRip (.srt) with a subtitle editor first."},
         {"fail_utf16_without_mark",
          "'%1' is %2 text without a byte-order mark. Save it again as UTF-8 with a text editor."},
         {"fail_invalid_utf8", "'%1' is not valid UTF-8 text (invalid byte at offset %2)."},
         {"fail_damaged_utf8",
          "'%1' is UTF-8 text with damaged bytes (the first at offset %2). Repair it, or save it "
          "again as UTF-8 with a text editor."},
         {"fail_wrong_encoding",
          "'%1' is not valid %2 text (invalid byte at offset %3). Check the encoding that was "
          "given."},
         {"fail_damaged_with_mark",
          "'%1' is %2 text (it begins with that byte-order mark) but is damaged at byte %3. "
          "Repair it, or save it again as UTF-8 with a text editor."},
         {"fail_damaged_iso_2022",
          "'%1' holds the escape sequences of %2 text but is damaged at byte %3. Save it again as "
          "UTF-8 with a text editor."},
         {"fail_unknown_encoding",
          "'%1' is not valid UTF-8 text, and its encoding could not be recognised. Save it again "
          "as UTF-8 with a text editor."},
         {"fail_unsure_encoding",
          "'%1' is not valid UTF-8 text, and its encoding could not be recognised with confidence "
          "(perhaps %2). Save it again as UTF-8 with a text editor."},
         {"fail_service_blocked",
          "%1 is blocking requests from this network (HTTP %2): it answered with its "
          "unusual-traffic page."},
         {"fail_all_ways_blocked",
          "%1 is blocking requests from this network (clients %2). Wait a while (such a block "
          "lasts minutes to hours), try another network, or set %3 to use the official Cloud "
          "Translation API."},
         {"fail_no_way_works", "%3 No keyless way to %1 works now (clients %2)."},
         {"fail_quota_used_up",
          "%1 refused the request (HTTP %2): the API key's quota is used up. Try again once it "
          "resets, or raise it in the Google Cloud console."},
         {"fail_key_refused", "%1 refused the API key (HTTP %2). Check the key in %3."},
         {"fail_unreachable", "Could not reach %1: %2"},
         {"fail_timed_out", "%1 did not answer in time: %2"},
         {"fail_bad_endpoint_address",
          "The translation endpoint (%1) must be an http:// or https:// address such as "
          "https://translate.googleapis.com."},
         {"fail_bad_key_characters",
          "The API key in %1 holds characters that no API key has; set it again."},
         {"fail_nothing_translated", "No subtitle text could be translated. Last error: %1"},
         {"fail_client_not_created", "The translation client could not be created."},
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
         {"service_google", "Google Translate"},
         {"service_server", "máy chủ dịch tại %1"},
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
         {"fail_not_subrip",
          "'%1' không phải là file SubRip: không tìm thấy dòng thời gian nào (dạng "
          "00:00:01,000 --> 00:00:04,000). Hãy kiểm tra xem đây có đúng là file phụ đề SubRip "
          "(.srt) không."},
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
          "lưu lại file dưới dạng UTF-8."},
         {"fail_invalid_utf8",
          "'%1' không phải là văn bản UTF-8 hợp lệ (byte không hợp lệ ở vị trí %2)."},
         {"fail_damaged_utf8",
          "'%1' là văn bản UTF-8 bị hỏng một số byte (byte hỏng đầu tiên ở vị trí %2). Hãy sửa "
          "file, hoặc dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8."},
         {"fail_wrong_encoding",
          "'%1' không phải là văn bản %2 hợp lệ (byte không hợp lệ ở vị trí %3). Hãy kiểm tra "
          "lại bảng mã đã chọn."},
         {"fail_damaged_with_mark",
          "'%1' là văn bản %2 (file bắt đầu bằng BOM của bảng mã này) nhưng bị hỏng ở byte %3. "
          "Hãy sửa file, hoặc dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8."},
         {"fail_damaged_iso_2022",
          "'%1' chứa các chuỗi escape của văn bản %2 nhưng bị hỏng ở byte %3. Hãy dùng trình "
          "soạn thảo văn bản lưu lại file dưới dạng UTF-8."},
         {"fail_unknown_encoding",
          "'%1' không phải là văn bản UTF-8 hợp lệ và không nhận diện được bảng mã của file. Hãy "
          "dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8."},
         {"fail_unsure_encoding",
          "'%1' không phải là văn bản UTF-8 hợp lệ và không nhận diện chắc chắn được bảng mã của "
          "file (có thể là %2). Hãy dùng trình soạn thảo văn bản lưu lại file dưới dạng UTF-8."},
         {"fail_service_blocked",
          "%1 đang chặn các yêu cầu từ mạng này (HTTP %2): dịch vụ trả về trang cảnh báo lưu "
          "lượng bất thường."},
         {"fail_all_ways_blocked",
          "%1 đang chặn các yêu cầu từ mạng này (client %2). Hãy đợi một lúc (việc chặn thường "
          "kéo dài từ vài phút đến vài giờ), thử một mạng khác, hoặc đặt biến %3 để dùng Cloud "
          "Translation API chính thức."},
         {"fail_no_way_works",
          "%3 Hiện không còn cách nào dùng được %1 mà không cần API key (client %2)."},
         {"fail_quota_used_up",
          "%1 từ chối yêu cầu (HTTP %2): hạn mức của API key đã dùng hết. Hãy thử lại khi hạn "
          "mức được đặt lại, hoặc tăng hạn mức trong Google Cloud console."},
         {"fail_key_refused", "%1 từ chối API key (HTTP %2). Hãy kiểm tra lại khóa trong %3."},
         {"fail_unreachable", "Không kết nối được tới %1: %2"},
         {"fail_timed_out", "%1 không phản hồi kịp thời: %2"},
         {"fail_bad_endpoint_address",
          "Địa chỉ dịch vụ dịch (%1) phải là một địa chỉ http:// hoặc https://, ví dụ "
          "https://translate.googleapis.com."},
         {"fail_bad_key_characters",
          "API key trong %1 chứa ký tự mà không API key nào có; hãy đặt lại."},
         {"fail_nothing_translated", "Không dịch được dòng phụ đề nào. Lỗi gần nhất: %1"},
         {"fail_client_not_created", "Không khởi tạo được thành phần dịch thuật."},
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
         {"service_google", "Google Translate"},
         {"service_server", "位于 %1 的翻译服务器"},
         {"fail_input_missing", "输入文件“%1”不存在。"},
         {"fail_cannot_open", "无法打开文件“%1”：%2"},
         {"fail_cannot_read", "无法读取文件“%1”：%2"},
         {"fail_input_too_large", "无法读取文件“%1”：文件超过 2 GiB，远大于任何字幕文件。"},
         {"fail_input_not_regular", "无法读取“%1”：它不是普通文件（而是设备、管道或套接字）。"},
         {"fail_input_changed",
          "“%1”在翻译过程中被修改，因此译文没有覆盖它，修改已保留。请重新翻译。"},
         {"fail_cannot_write", "无法写入文件“%1”：%2"},
         {"fail_cannot_create_folder", "无法创建文件夹“%1”：%2"},
         {"fail_not_subrip",
          "“%1”不是 SubRip 文件：未找到时间轴行（例如 00:00:01,000 --> 00:00:04,000）。请确认它是 "
          "SubRip (.srt) 字幕文件。"},
         {"fail_webvtt",
          "“%1”是 WebVTT 文件，不是 SubRip 文件。请先用字幕编辑器将其转换为 SubRip (.srt)。"},
         {"fail_microdvd",
          "“%1”不是 SubRip 文件：它是 MicroDVD 字幕，按视频帧计数而不是给出时间。请先用字幕编辑器"
          "将其转换为 SubRip (.srt)。"},
         {"fail_substation",
          "“%1”不是 SubRip 文件：它是 SubStation Alpha (.ssa/.ass) 字幕。请先用字幕编辑器将其转换"
          "为 SubRip (.srt)。"},
         {"fail_utf16_without_mark",
          "“%1”是不带字节顺序标记 (BOM) 的 %2 文本。请用文本编辑器将其另存为 UTF-8。"},
         {"fail_invalid_utf8", "“%1”不是有效的 UTF-8 文本（偏移量 %2 处有无效字节）。"},
         {"fail_damaged_utf8",
          "“%1”是含有损坏字节的 UTF-8 文本（第一个位于偏移量 %2 处）。请修复它，或用文本编辑器将其"
          "另存为 UTF-8。"},
         {"fail_wrong_encoding",
          "“%1”不是有效的 %2 文本（偏移量 %3 处有无效字节）。请检查所指定的编码。"},
         {"fail_damaged_with_mark",
          "“%1”是 %2 文本（以该编码的字节顺序标记开头），但在第 %3 字节处损坏。请修复它，或用文本"
          "编辑器将其另存为 UTF-8。"},
         {"fail_damaged_iso_2022",
          "“%1”含有 %2 文本的转义序列，但在第 %3 字节处损坏。请用文本编辑器将其另存为 UTF-8。"},
         {"fail_unknown_encoding",
          "“%1”不是有效的 UTF-8 文本，且无法识别其编码。请用文本编辑器将其另存为 UTF-8。"},
         {"fail_unsure_encoding",
          "“%1”不是有效的 UTF-8 文本，且无法确定其编码（可能是 %2）。请用文本编辑器将其另存为 "
          "UTF-8。"},
         {"fail_service_blocked",
          "%1 正在阻止来自此网络的请求 (HTTP %2)：它返回了“异常流量”页面。"},
         {"fail_all_ways_blocked",
          "%1 正在阻止来自此网络的请求（客户端 %2）。请稍等一段时间（此类封锁会持续几分钟到几小时）"
          "，换一个网络，或设置 %3 以使用官方 Cloud Translation API。"},
         {"fail_no_way_works", "%3 目前没有任何无需 API 密钥即可使用 %1 的方式（客户端 %2）。"},
         {"fail_quota_used_up",
          "%1 拒绝了请求 (HTTP %2)：API 密钥的配额已用完。请在配额重置后重试，或在 Google Cloud "
          "控制台中提高配额。"},
         {"fail_key_refused", "%1 拒绝了 API 密钥 (HTTP %2)。请检查 %3 中的密钥。"},
         {"fail_unreachable", "无法连接到 %1：%2"},
         {"fail_timed_out", "%1 未能及时响应：%2"},
         {"fail_bad_endpoint_address",
          "翻译服务地址 (%1) 必须是 http:// 或 https:// 地址，例如 "
          "https://translate.googleapis.com。"},
         {"fail_bad_key_characters",
          "%1 中的 API 密钥含有任何 API 密钥都不会有的字符，请重新设置。"},
         {"fail_nothing_translated", "没有任何字幕文本被翻译。最后一个错误：%1"},
         {"fail_client_not_created", "无法创建翻译客户端。"},
     }},
};

const std::vector<std::string> INTERFACE_LANGUAGES(INTERFACE_LANGUAGE_NAMES.begin(),
                                                   INTERFACE_LANGUAGE_NAMES.end());

const std::string& ui_text(std::string_view language, std::string_view key) {
  const auto table = LANGUAGES.find(language);
  if (table == LANGUAGES.end()) {
    throw std::out_of_range("unknown interface language: " + std::string(language));
  }
  const auto text = table->second.find(key);
  if (text == table->second.end()) {
    throw std::out_of_range("unknown interface text: " + std::string(key));
  }
  return text->second;
}

std::string_view effective_language(std::string_view language) {
  const auto table = LANGUAGES.find(language);
  return table == LANGUAGES.end() ? std::string_view("English") : std::string_view(table->first);
}

}  // namespace kotrel
