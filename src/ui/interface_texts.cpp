#include "ui/interface_texts.hpp"

#include <stdexcept>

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
         {"arg_ignored", "ignored argument \"%1\" (the window opens a single existing file)"},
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
         {"arg_ignored", "bỏ qua tham số \"%1\" (chương trình chỉ mở một file có sẵn)"},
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
         {"arg_ignored", "已忽略参数 \"%1\" (只能打开单个已存在的文件)"},
     }},
};

const std::vector<std::string> INTERFACE_LANGUAGES = {"English", "VietNam", "China"};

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
