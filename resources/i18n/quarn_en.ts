<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US" sourcelanguage="zh_CN">
<context>
    <name>CDvdMpcCore</name>
    <message>
        <location filename="../../player/CDvdMpcCore.cpp" line="+490"/>
        <source>无</source>
        <translation>None</translation>
    </message>
</context>
<context>
    <name>CHyperLink</name>
    <message>
        <location filename="../../ui/CHyperLink.cpp" line="+67"/>
        <source>无法打开链接:

找不到 %1</source>
        <translation>Could not open the link:

%1 was not found.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>无法打开链接:

这台电脑上没有程序能打开 %1</source>
        <translation>Could not open the link:

no program on this computer opens %1.</translation>
    </message>
</context>
<context>
    <name>ConversionRun</name>
    <message>
        <location filename="../../conversion/ConversionRun.cpp" line="+213"/>
        <source>所选的音轨和字幕无法写入输出文件, 转换没有开始:

%1</source>
        <translation>The chosen sound and subtitle tracks cannot be written into the output file; the conversion did not start:

%1</translation>
    </message>
    <message>
        <location line="-32"/>
        <location line="+19"/>
        <source>请先播放要转换的标题, 然后再开始转换。</source>
        <translation>Play the title you want to convert first, then start the conversion.</translation>
    </message>
    <message>
        <location line="-37"/>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>正快进到主电影 , 所以不能开始转换

等到达主电影后, 选择你想要的音道和字幕,

然后点击 start 按钮开始转换.</source>
        <translation>The player is still fast-forwarding to the main movie, so the conversion cannot start yet.

When the main movie plays, choose the audio track and subtitle you want,

then click the Start button.</translation>
    </message>
    <message>
        <location line="-8"/>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+14"/>
        <source>DVD播放已被停止, 所以不能开始转换，请重新打开DVD电影目录 !</source>
        <translation>DVD playback has stopped, so the conversion cannot start. Please open the DVD movie again.</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>无法创建输出文件夹:

</source>
        <translation>Cannot create the output folder:

</translation>
    </message>
    <message>
        <location line="+73"/>
        <source>DVD不接受所选的音轨 (%1), 转换没有开始。</source>
        <translation>The DVD refused the chosen audio track (%1); the conversion did not start.</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>DVD不接受所选的字幕, 转换没有开始。</source>
        <translation>The DVD refused the chosen subtitle; the conversion did not start.</translation>
    </message>
    <message>
        <location line="+153"/>
        <source>输出文件未能完成。</source>
        <translation>The output file could not be finished.</translation>
    </message>
    <message>
        <location line="+24"/>
        <source>DVD上这个标题的内容无法读取。</source>
        <translation>This title cannot be read from the DVD.</translation>
    </message>
    <message>
        <location line="+51"/>
        <source>转换已完成, 但DVD有部分内容无法读取:

约从 %s 起, 标题的其余部分无法读取, 输出文件到此为止。</source>
        <translation>The conversion is done, but part of the DVD could not be read:

from about %s on, the rest of the title could not be read, and the output file ends there.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>转换已完成, 但DVD有部分内容无法读取, 已被跳过:

约 %.1f 秒, 约从 %s 起。</source>
        <translation>The conversion is done, but part of the DVD could not be read and was skipped:

about %.1f seconds, from about %s on.</translation>
    </message>
    <message>
        <location line="-38"/>
        <source>转换已完成, 但DVD上这个标题的数据已损坏: 它超出了标题的长度, 输出文件在此结束。</source>
        <translation>The conversion is done, but this title&apos;s data on the DVD is damaged: it ran on past the title&apos;s length, and the output file ends there.</translation>
    </message>
    <message numerus="yes">
        <location line="+18"/>
        <source>转换已完成, 但DVD上有 %n 个数据包不在其应在的位置 (约从 %1 起), 已被略去。</source>
        <translation>
            <numerusform>The conversion is done, but %n of the DVD&apos;s packets lay out of place (from about %1 on) and was left out.</numerusform>
            <numerusform>The conversion is done, but %n of the DVD&apos;s packets lay out of place (from about %1 on) and were left out.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <location line="+7"/>
        <source>转换已完成, 但DVD上有 %n 个导航包已损坏 (约从 %1 起), 其中的时间信息已被忽略。</source>
        <translation>
            <numerusform>The conversion is done, but %n of the DVD&apos;s navigation packs was damaged (from about %1 on); the timing it gave was ignored.</numerusform>
            <numerusform>The conversion is done, but %n of the DVD&apos;s navigation packs were damaged (from about %1 on); the timing they gave was ignored.</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>DialogParts</name>
    <message>
        <location filename="../../ui/DialogParts.cpp" line="+63"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
</context>
<context>
    <name>OutputNaming</name>
    <message>
        <location filename="../../conversion/OutputNaming.cpp" line="+36"/>
        <source>输出文件的路径太长，请选择一个路径较短的输出文件夹。
</source>
        <translation>The output file&apos;s path is too long. Please choose an output folder with a shorter path.
</translation>
    </message>
    <message>
        <location line="+29"/>
        <source>无法创建输出文件:

</source>
        <translation>Cannot create the output file:

</translation>
    </message>
    <message>
        <location line="+148"/>
        <source>PSP 文件编号已用到最大值 %1, 无法再为新的 PSP 电影命名。

请在输出设置中把 PSP 文件编号改小。</source>
        <translation>The PSP file number has reached its maximum, %1, so no new PSP movie can be named.

Please set a smaller PSP file number in the output settings.</translation>
    </message>
    <message>
        <location line="+40"/>
        <source>输出(mpeg-4 avi 视频)</source>
        <translation>Output (MPEG-4 AVI video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(苹果 iPod 视频)</source>
        <translation>Output (Apple iPod video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(苹果 iPhone 视频)</source>
        <translation>Output (Apple iPhone video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(索尼 PSP PS3 视频)</source>
        <translation>Output (Sony PSP/PS3 video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(手机 3gp 视频)</source>
        <translation>Output (3GP phone video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(微软 zune 视频)</source>
        <translation>Output (Microsoft Zune video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(windows media video)</source>
        <translation>Output (Windows Media video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(pocket pc 视频)</source>
        <translation>Output (Pocket PC video)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出(youtube flv)</source>
        <translation>Output (YouTube FLV)</translation>
    </message>
</context>
<context>
    <name>ProfileData</name>
    <message>
        <location filename="../../profiles/ProfileTexts.cpp" line="+16"/>
        <source>MPEG-4 AVI 视频 (320x240)</source>
        <translation>MPEG-4 AVI video (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MPEG-4 AVI 视频 (640x480)</source>
        <translation>MPEG-4 AVI video (640x480)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>XviD AVI 高清晰度视频 (720x480)</source>
        <translation>XviD AVI high-definition video (720x480)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>iPod 视频 MPEG-4 (320x240)</source>
        <translation>iPod video MPEG-4 (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>iPod 视频 H.264 (320x240)</source>
        <translation>iPod video H.264 (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>iPod 音频 AAC (M4A)</source>
        <translation>iPod audio AAC (M4A)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>iPhone 视频 H.264 (480x320)</source>
        <translation>iPhone video H.264 (480x320)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>iPhone 视频 MPEG-4 (480x320)</source>
        <translation>iPhone video MPEG-4 (480x320)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>iPhone 音频 AAC (M4A)</source>
        <translation>iPhone audio AAC (M4A)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PSP 视频 H.264 (480x272)</source>
        <translation>PSP video H.264 (480x272)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PSP 视频 MPEG-4 (320x240)</source>
        <translation>PSP video MPEG-4 (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>PS3 视频 H.264 (720x480)</source>
        <translation>PS3 video H.264 (720x480)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>手机 3GP 视频 MPEG-4 (176x144)</source>
        <translation>Mobile phone 3GP video MPEG-4 (176x144)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>手机 3GP 视频 MPEG-4 (320x240)</source>
        <translation>Mobile phone 3GP video MPEG-4 (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>手机 3GP 视频 H.263 (176x144)</source>
        <translation>Mobile phone 3GP video H.263 (176x144)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>手机铃声 AMR 音频</source>
        <translation>Ringtone AMR audio</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zune 视频 H.264 (320x240)</source>
        <translation>Zune video H.264 (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zune 视频 WMV (320x240)</source>
        <translation>Zune video WMV (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Zune 音频 WMA</source>
        <translation>Zune audio WMA</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WMV8 视频 (320x240)</source>
        <translation>WMV8 video (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WMV (兼容 Windows Media 8) 视频 (320x240)</source>
        <translation>WMV (Windows Media 8 compatible) video (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>WMV (兼容 Windows Media 8) 视频 (640x480)</source>
        <translation>WMV (Windows Media 8 compatible) video (640x480)</translation>
    </message>
    <message>
        <location line="+9"/>
        <source>MP4 H.264 — 手机、平板、电视</source>
        <translation>MP4 H.264 — phones, tablets, TVs</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MP4 H.265 — 一半大小</source>
        <translation>MP4 H.265 — half the size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MKV H.264 — 每种语言</source>
        <translation>MKV H.264 — every language</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MKV H.265 — 每种语言</source>
        <translation>MKV H.265 — every language</translation>
    </message>
    <message>
        <source>MKV — 光盘原样 (不重新编码)</source>
        <translation>MKV — the disc as it is (no re-encoding)</translation>
    </message>
    <message>
        <source>MPEG-2 (原样)</source>
        <translation>MPEG-2 as is</translation>
    </message>
    <message>
        <source>原样</source>
        <translation>As on the disc</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>原始</source>
        <translation>Original</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DVD 原尺寸</source>
        <translation>Full DVD size</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>Pocket PC 视频 MPEG-4 AVI (320x240)</source>
        <translation>Pocket PC video MPEG-4 AVI (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pocket PC 视频 MPEG-4 AVI (640x480)</source>
        <translation>Pocket PC video MPEG-4 AVI (640x480)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pocket PC 视频 H.264 MP4 (QVGA 320x240)</source>
        <translation>Pocket PC video H.264 MP4 (QVGA 320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>Pocket PC 视频 WMV (320x240)</source>
        <translation>Pocket PC video WMV (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>MP3 音频</source>
        <translation>MP3 audio</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FLV 网络视频 (320x240)</source>
        <translation>FLV web video (320x240)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FLV 网络视频 (480x360)</source>
        <translation>FLV web video (480x360)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>FLV 高清晰度网络视频 (640x480)</source>
        <translation>FLV high-definition web video (640x480)</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>单声道</source>
        <translation>Mono</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>立体声</source>
        <translation>Stereo</translation>
    </message>
</context>
<context>
    <name>RunResult</name>
    <message>
        <location filename="../../conversion/RunResult.cpp" line="+24"/>
        <source>转换失败!

输出文件: </source>
        <translation>The conversion failed!

Output file: </translation>
    </message>
    <message>
        <location line="+2"/>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>转换已成功完成!</source>
        <translation>The conversion finished successfully!</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>输出文件: </source>
        <translation>Output file: </translation>
    </message>
    <message>
        <location line="+1"/>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>StatusPresenter</name>
    <message>
        <location filename="../../app/StatusPresenter.cpp" line="+74"/>
        <source>音轨 %1 条 (原样 %2 条), 字幕 %3 条</source>
        <translation>%1 sound (%2 as is), %3 subtitles</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>标题: %02d/%02d [章节: %02d/%02d]</source>
        <translation>Title %02d/%02d [Chapter %02d/%02d]</translation>
    </message>
    <message>
        <location line="+59"/>
        <source>  %.1fx, 剩余 %02d:%02d:%02d</source>
        <translation>  %.1fx, %02d:%02d:%02d left</translation>
    </message>
</context>
<context>
    <name>quarn-convert</name>
    <message>
        <location filename="../../tools/quarn-convert.cpp" line="+477"/>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
</context>
<context>
    <name>quarn::CAboutDlg</name>
    <message>
        <location filename="../../ui/CAboutDlg.cpp" line="+18"/>
        <location line="+5"/>
        <source>关于...</source>
        <translation>About...</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>把DVD电影转换为您的设备能播放的视频文件。</source>
        <translation>Turns DVD movies into videos your device can play.</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>主页: </source>
        <translation>Home page: </translation>
    </message>
    <message>
        <location line="+7"/>
        <source>技术支持 : </source>
        <translation>Support: </translation>
    </message>
    <message>
        <location line="+6"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>quarn::CChapterDlg</name>
    <message>
        <location filename="../../app/dialogs/CNumberListDlg.cpp" line="+43"/>
        <source>播放章节:</source>
        <translation>Play chapter:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>chapter:</source>
        <translation>Chapter:</translation>
    </message>
</context>
<context>
    <name>quarn::COpenDlg</name>
    <message>
        <location filename="../../app/dialogs/COpenDlg.cpp" line="+122"/>
        <source>选择DVD映像文件, 或DVD目录中的 VIDEO_TS.IFO</source>
        <translation>Choose a DVD image, or the VIDEO_TS.IFO of a DVD folder</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DVD映像或目录</source>
        <translation>DVD images and folders</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>所有文件</source>
        <translation>All files</translation>
    </message>
    <message>
        <location line="-95"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>打开DVD目录...</source>
        <translation>Open DVD...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>从光盘打开...</source>
        <translation>Open a disc...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>从硬盘选择DVD电影目录...</source>
        <translation>Choose a DVD folder or image...</translation>
    </message>
    <message>
        <location line="+99"/>
        <source>盖光驱没有DVD电影光碟 , 打开失败 !</source>
        <translation>There is no DVD movie in this drive, so it cannot be opened!</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+7"/>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>请选择DVD电影目录 !</source>
        <translation>Please choose a DVD movie folder!</translation>
    </message>
</context>
<context>
    <name>quarn::COutputDlg</name>
    <message>
        <location filename="../../app/dialogs/COutputDlg.cpp" line="+48"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>输出设置...</source>
        <translation>Output Settings...</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>输出选择</source>
        <translation>Output</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>视频编码</source>
        <translation>Video codec</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>视频大小</source>
        <translation>Video size</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>视频质量</source>
        <translation>Video quality</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>帧率</source>
        <translation>Frame rate</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>宽高比</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>音频编码</source>
        <translation>Audio codec</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>声道</source>
        <translation>Channels</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>音频质量</source>
        <translation>Audio quality</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>采样率</source>
        <translation>Sample rate</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>音量</source>
        <translation>Volume</translation>
    </message>
    <message>
        <location line="+12"/>
        <source>去隔行</source>
        <translation>Deinterlace</translation>
    </message>
    <message>
        <location line="+3"/>
        <source>自动</source>
        <translation>Automatic</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>总是</source>
        <translation>Always</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>从不</source>
        <translation>Never</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>PSP文件编号</source>
        <translation>PSP file no.</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>输出目录</source>
        <translation>Output folder</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>选择输出目录</source>
        <translation>Choose the output folder</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>PSP 文件编号必须是5位数字 !</source>
        <translation>The PSP file number must have 5 digits!</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>没有可用的输出设置, 请检查 dvd setting 文件夹。</source>
        <translation>No output settings are available. Please check the &quot;dvd setting&quot; folder.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>错误</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>quarn::CQuarnMediaDlg</name>
    <message>
        <location filename="../../app/CQuarnMediaDlg.cpp" line="+83"/>
        <source>打开</source>
        <translation>Open</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>导航</source>
        <translation>Navigate</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+202"/>
        <source>播放</source>
        <translation>Play</translation>
    </message>
    <message>
        <location line="-201"/>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>状态</source>
        <translation>Status</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>版本 %1</source>
        <translation>Version %1</translation>
    </message>
    <message>
        <location line="+126"/>
        <source>音轨</source>
        <translation>Audio Track</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>字幕</source>
        <translation>Subtitles</translation>
    </message>
    <message>
        <location line="+6"/>
        <source>标题菜单</source>
        <translation>Title Menu</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>根菜单</source>
        <translation>Root Menu</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>字幕菜单</source>
        <translation>Subtitle Menu</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音频菜单</source>
        <translation>Audio Menu</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>视角菜单</source>
        <translation>Angle Menu</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>章节菜单</source>
        <translation>Chapter Menu</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>下一个章节</source>
        <translation>Next Chapter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>上一个章节</source>
        <translation>Previous Chapter</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>转到</source>
        <translation>Go To</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>标题...</source>
        <translation>Title...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>章节...</source>
        <translation>Chapter...</translation>
    </message>
    <message>
        <location line="+1"/>
        <location line="+23"/>
        <source>没有音频</source>
        <translation>No Audio</translation>
    </message>
    <message>
        <location line="-22"/>
        <source>显示字幕</source>
        <translation>Show Subtitles</translation>
    </message>
    <message>
        <location line="+2"/>
        <location line="+36"/>
        <source>没有字幕</source>
        <translation>No Subtitles</translation>
    </message>
    <message>
        <location line="-14"/>
        <source>隐藏字幕</source>
        <translation>Hide Subtitles</translation>
    </message>
    <message>
        <location line="+27"/>
        <source>暂停</source>
        <translation>Pause</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>停止</source>
        <translation>Stop</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>下一帧</source>
        <translation>Next Frame</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>播放从时间...</source>
        <translation>Play from Time...</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>快进</source>
        <translation>Fast Forward</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>快退</source>
        <translation>Rewind</translation>
    </message>
    <message>
        <location line="+64"/>
        <source>打开的目录不是一个有效的DVD电影目录</source>
        <translation>The folder you opened is not a valid DVD movie.</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>打开的映像文件不是一个有效的DVD电影映像</source>
        <translation>The image you opened is not a valid DVD movie image.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+114"/>
        <location line="+4"/>
        <source>停止中</source>
        <translation>Stopped</translation>
    </message>
    <message>
        <location line="-2"/>
        <location line="+9"/>
        <source>正在转换</source>
        <translation>Converting</translation>
    </message>
    <message>
        <location line="-6"/>
        <location line="+8"/>
        <source>正在快进到主电影 ...</source>
        <translation>Finding the main movie...</translation>
    </message>
    <message>
        <location line="+132"/>
        <source>标题 %1 无法再次播放, 转换没有开始。</source>
        <translation>Title %1 could not be played again; the conversion did not start.</translation>
    </message>
    <message>
        <location line="-138"/>
        <source>没有找到主电影, 正在播放最长的标题</source>
        <translation>Longest title (no main movie)</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>正在播放</source>
        <translation>Playing</translation>
    </message>
    <message>
        <location line="-6"/>
        <location line="+9"/>
        <source>暂停中</source>
        <translation>Paused</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>快进中 ...</source>
        <translation>Fast forwarding...</translation>
    </message>
    <message>
        <location line="+35"/>
        <source>这个操作被禁止</source>
        <translation>This operation is not allowed here.</translation>
    </message>
    <message>
        <location line="+0"/>
        <location line="+183"/>
        <source>消息</source>
        <translation>Message</translation>
    </message>
    <message>
        <location line="-86"/>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+18"/>
        <source>正在转换中，确定真的要停止转换吗?</source>
        <translation>A conversion is running. Do you really want to stop it?</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>问题</source>
        <translation>Question</translation>
    </message>
    <message>
        <location line="+67"/>
        <source> 正在转换中, 确定取消转换,退出程序?</source>
        <translation> is converting. Cancel the conversion and quit?</translation>
    </message>
</context>
<context>
    <name>quarn::CRecordDlg</name>
    <message>
        <location filename="../../app/dialogs/CRecordDlg.cpp" line="+116"/>
        <source>全部字幕 (可开关)</source>
        <translation>Every subtitle (switchable)</translation>
    </message>
    <message>
        <location line="-16"/>
        <source>全部音轨 (原样保留)</source>
        <translation>Every sound track (as it is)</translation>
    </message>
    <message>
        <location line="-76"/>
        <location line="+1"/>
        <location line="+1"/>
        <source>转换设置</source>
        <translation>Conversion Settings</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>宽高比</source>
        <translation>Aspect ratio</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DVD音轨</source>
        <translation>DVD audio</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>DVD 字幕</source>
        <translation>DVD subtitle</translation>
    </message>
    <message>
        <location line="+10"/>
        <source>从当前时间开始到电影结束</source>
        <translation>From the current time to the end of the movie</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>设置转换开始时间和结束时间</source>
        <translation>Set the start and end times</translation>
    </message>
    <message>
        <location line="+5"/>
        <source>从:</source>
        <translation>From:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>到</source>
        <translation>To</translation>
    </message>
    <message>
        <location line="+28"/>
        <source>伸展为输出尺寸</source>
        <translation>Stretch to the output size</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>保留DVD画面的宽高比</source>
        <translation>Keep the DVD picture&apos;s aspect ratio</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>裁剪DVD画面以适应输出尺寸的宽高比</source>
        <translation>Crop the DVD picture to the output&apos;s aspect ratio</translation>
    </message>
    <message>
        <location line="+17"/>
        <source>没有音频</source>
        <translation>No audio</translation>
    </message>
    <message>
        <location line="+13"/>
        <source>隐藏字幕</source>
        <translation>Hide subtitles</translation>
    </message>
    <message>
        <location line="+16"/>
        <source>没有字幕</source>
        <translation>No subtitles</translation>
    </message>
    <message>
        <location line="+62"/>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+11"/>
        <source>错误：开始时间大于电影长度</source>
        <translation>Error: the start time is past the end of the movie.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>错误：结束时间大于电影长度</source>
        <translation>Error: the end time is past the end of the movie.</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>错误：开始时间大于结束时间</source>
        <translation>Error: the start time is not before the end time.</translation>
    </message>
</context>
<context>
    <name>quarn::CSettingDlg</name>
    <message>
        <location filename="../../app/dialogs/CSettingDlg.cpp" line="+13"/>
        <source>选项</source>
        <translation>Options</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>选项...</source>
        <translation>Options...</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>转换完成后自动关机</source>
        <translation>Shut down the computer when a conversion is done</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>打开DVD电影目录后自动快进到主电影段</source>
        <translation>Go to the main movie when a DVD is opened</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>程序运行后自动加载DVD电影光碟</source>
        <translation>Open the DVD in the drive when the program starts</translation>
    </message>
    <message>
        <source>打开DVD时检查是否有新版本</source>
        <translation>Check for a new version when opening a DVD</translation>
    </message>
</context>
<context>
    <name>quarn::CStatusDlg</name>
    <message>
        <location filename="../../app/CStatusDlg.cpp" line="+23"/>
        <source>DVD电影</source>
        <translation>Disc</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>区域:</source>
        <translation>Domain:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>位置:</source>
        <translation>Place:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>视频:</source>
        <translation>Video:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>音轨:</source>
        <translation>Audio:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>字幕:</source>
        <translation>Subtitle:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>转换状态</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>转换:</source>
        <translation>Range:</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>已完成:</source>
        <translation>Done:</translation>
    </message>
</context>
<context>
    <name>quarn::CTimeDlg</name>
    <message>
        <location filename="../../app/dialogs/CTimeDlg.cpp" line="+17"/>
        <location line="+1"/>
        <source>定位到时间点...</source>
        <translation>Go to Time...</translation>
    </message>
</context>
<context>
    <name>quarn::CTitleDlg</name>
    <message>
        <location filename="../../app/dialogs/CNumberListDlg.cpp" line="-5"/>
        <source>播放DVD标题:</source>
        <translation>Play DVD title:</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>标题:</source>
        <translation>Title:</translation>
    </message>
</context>
<context>
    <name>quarn::CUpdateInfoDlg</name>
    <message>
        <location filename="../../app/dialogs/CUpdateInfoDlg.cpp" line="+18"/>
        <source>新版本</source>
        <translation>Newer version</translation>
    </message>
    <message>
        <location line="+8"/>
        <source>%1 有新版本</source>
        <translation>Newer version of %1</translation>
    </message>
    <message>
        <location line="+2"/>
        <source>已经有了.</source>
        <translation>is available.</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>你可以从这里下载:</source>
        <translation>You can download it here:</translation>
    </message>
</context>
<context>
    <name>quarn::MessageBoxDlg</name>
    <message>
        <location filename="../../ui/MessageBoxDlg.cpp" line="+60"/>
        <source>是</source>
        <translation>Yes</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>确定</source>
        <translation>OK</translation>
    </message>
    <message>
        <location line="+1"/>
        <source>否</source>
        <translation>No</translation>
    </message>
    <message>
        <location line="+0"/>
        <source>取消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <location line="+7"/>
        <source>信息</source>
        <translation>Information</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>错误</source>
        <translation>Error</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>警告</source>
        <translation>Warning</translation>
    </message>
    <message>
        <location line="+4"/>
        <source>问题</source>
        <translation>Question</translation>
    </message>
</context>
</TS>
