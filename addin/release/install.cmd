@echo off
rem Installs Quorvel Functions for the current user; no administrator rights
rem are needed. Run it from the folder it came in, next to x86 and x64, while
rem Excel is closed:
rem   install.cmd             the COM add-in (Quorvel.dll), the build that
rem                           matches the installed Excel, which it tells from
rem                           Office's registry values or from where EXCEL.EXE
rem                           is (it asks when nothing tells)
rem   install.cmd x86         the COM add-in's build for 32-bit Excel
rem   install.cmd x64         the COM add-in's build for 64-bit Excel
rem   install.cmd xll         the XLL (Quorvel.xll) instead, the matching build
rem   install.cmd xll x86     the XLL's build for 32-bit Excel (or x64)
rem Either way it writes the start entry that makes Excel open the add-in at
rem every start (a value OPEN, OPEN1, ... of Excel's Options key). The COM
rem add-in and the XLL have the same function names, so installing one
rem removes the other first (with uninstall.cmd).
setlocal
set "here=%~dp0"
set "kind=com"
set "arch="
set "interactive="
set "status=0"

:arguments
if "%~1"=="" goto parsed
set "argument=%~1"
shift
if /i "%argument%"=="com" set "kind=com"& goto arguments
if /i "%argument%"=="xll" set "kind=xll"& goto arguments
if /i "%argument%"=="x86" set "arch=x86"& goto arguments
if /i "%argument%"=="x64" set "arch=x64"& goto arguments
echo Unknown choice "%argument%": x86 is for 32-bit Excel, x64 for 64-bit Excel,
echo xll installs the XLL instead of the COM add-in.
set "status=2"
goto finish

:parsed
set "file=Quorvel.dll"
set "choose=install.cmd"
if "%kind%"=="xll" set "file=Quorvel.xll"
if "%kind%"=="xll" set "choose=install.cmd xll"
if defined arch goto chosen

call :detect
if not defined arch goto ask
echo Excel here is %bits%-bit (%reason%): installing %arch%\%file%.
echo To install the other build instead, run %choose% x86 or %choose% x64.
goto chosen

:ask
set "interactive=yes"
echo Could not tell whether Excel is 32-bit or 64-bit. Quorvel Functions comes in
echo two builds. Use the one that matches Excel:
echo   x86   for 32-bit Excel
echo   x64   for 64-bit Excel
echo To see which Excel you have: in Excel choose File ^> Account ^> About Excel.
echo The first line of that window ends with "32-bit" or "64-bit".
echo.
set /p "arch=Type x86 or x64 and press Enter: "

:chosen
rem In the folder's spelling, which the start entry and uninstall.cmd see.
if /i "%arch%"=="x86" set "arch=x86"& goto known
if /i "%arch%"=="x64" set "arch=x64"& goto known
echo Unknown choice "%arch%": x86 is for 32-bit Excel, x64 for 64-bit Excel.
set "status=2"
goto finish

:known
set "target=%here%%arch%\%file%"
if exist "%target%" goto %kind%
echo Cannot find "%target%".
set "status=2"
goto finish

:com
call :pick_regsvr32
"%regsvr32%" /s /n /i:user "%target%"
set "status=%errorlevel%"
if "%status%"=="0" goto com_registered
echo Installing failed (regsvr32 exit code %status%).
if "%status%"=="3" echo Windows could not load "%target%": a 64-bit DLL does not load on 32-bit Windows.
goto finish
:com_registered
rem uninstall.cmd says nothing when there is nothing to remove.
set "installing_quorvel=yes"
call "%here%uninstall.cmd" xll
echo Quorvel Functions (%arch%, COM add-in) is installed for %USERNAME%.
rem Excel's own spelling of an Automation add-in: /A and the quoted ProgID.
set "wanted=/A Quorvel.QuorvelFunctions"
call :start_entries
goto finish

:xll
rem Unlike regsvr32 with the COM add-in, nothing here loads the XLL, so a
rem build that cannot load would go unnoticed until Excel starts.
call :windows_is_32bit
if not defined windows_32bit goto xll_loadable
if /i not "%arch%"=="x64" goto xll_loadable
echo A 64-bit XLL does not load on 32-bit Windows: install x86 instead.
set "status=2"
goto finish
:xll_loadable
set "installing_quorvel=yes"
call "%here%uninstall.cmd" com
echo Quorvel Functions (%arch%, XLL) is installed for %USERNAME%.
set "wanted=%target%"
call :start_entries
call :warn_if_blocked
goto finish

:finish
if defined interactive pause
exit /b %status%

:start_entries
rem Writes the start entry under Excel 2016 and later (16.0, whose key Excel
rem creates at its first start if it is not there yet) and under the older
rem versions (2013, 2010) whose keys show that they have run for this user.
rem HKCU\Software is the same key for 32-bit and 64-bit programs.
for %%v in (16.0 15.0 14.0) do call :start_entry %%v
goto :eof

:start_entry
rem %1 Excel's version. An entry equal to the wanted one stays as it is and
rem a second equal one goes; an entry of another Quorvel.xll (the other
rem build, or another folder) goes: Excel would open both, with the same
rem function names. Then, unless one stayed, the first free OPEN<n> is taken:
rem whether Excel reads on past a gap in the numbers is not known, so a gap
rem is filled rather than left before the new entry.
set "version=%1"
set "options=HKCU\Software\Microsoft\Office\%version%\Excel\Options"
if "%version%"=="16.0" goto read_entries
reg query "HKCU\Software\Microsoft\Office\%version%\Excel" >nul 2>&1
if errorlevel 1 goto :eof
:read_entries
set "kept="
for /f "tokens=1,2,*" %%a in ('reg query "%options%" 2^>nul') do (
  set "name=%%a"
  set "kind_of_value=%%b"
  set "data=%%c"
  call :examine_entry
)
if not defined kept goto find_free
echo Excel %version% opens it at every start already: its start entry %kept%.
goto :eof
:find_free
set "free=OPEN"
set "number=0"
:next_free
reg query "%options%" /v %free% >nul 2>&1
if errorlevel 1 goto write_entry
set /a number+=1
set "free=OPEN%number%"
goto next_free
:write_entry
rem The data goes through a for variable: substituted after cmd has parsed
rem the line, a folder name with & or ) in it stays part of the value.
if "%kind%"=="com" reg add "%options%" /v %free% /t REG_SZ /d "/A \"Quorvel.QuorvelFunctions\"" /f >nul
if "%kind%"=="xll" for /f "delims=" %%p in ("%target%") do reg add "%options%" /v %free% /t REG_SZ /d "/R \"%%p\"" /f >nul
if errorlevel 1 goto write_failed
echo Excel %version% opens it at every start from now on: its start entry %free%.
goto :eof
:write_failed
echo Could not write the start entry %free% under %options%.
set "status=1"
goto :eof

:examine_entry
rem One line of reg query: an OPEN<n> string value is an entry, its data
rem compared without quotes and without the /R (read-only) switch, which
rem Excel writes before an XLL's or workbook add-in's path or leaves out.
if not "%kind_of_value%"=="REG_SZ" goto :eof
if not defined data goto :eof
if /i not "%name:~0,4%"=="OPEN" goto :eof
set "suffix=%name:~4%"
if defined suffix for /f "delims=0123456789" %%x in ("%suffix%") do goto :eof
rem (A substring of an empty variable is not empty in cmd: hence the tests.)
set "plain=%data:"=%"
if not defined plain goto :eof
if /i "%plain:~0,3%"=="/R " set "plain=%plain:~3%"
if not defined plain goto :eof
if /i not "%plain%"=="%wanted%" goto examine_other
if not defined kept set "kept=%name%"& goto :eof
reg delete "%options%" /v %name% /f >nul
echo Removed Excel %version%'s start entry %name%: a second one of the same add-in.
goto :eof
:examine_other
if not "%kind%"=="xll" goto :eof
if /i not "%plain:~-12%"=="\Quorvel.xll" goto :eof
reg delete "%options%" /v %name% /f >nul
echo Removed Excel %version%'s start entry %name%, which opened "%plain%".
goto :eof

:warn_if_blocked
rem Windows marks a file downloaded from the internet with a Zone.Identifier
rem stream (dir /r lists it), and Excel will not open an XLL so marked.
dir /r "%target%" 2>nul | find ":Zone.Identifier:" >nul
if errorlevel 1 goto :eof
echo Windows marks "%target%" as downloaded from the internet,
echo and Excel will not open it so: right-click it, choose Properties, tick
echo Unblock (at the bottom of the General tab) and click OK.
goto :eof

:windows_is_32bit
set "windows_32bit="
if /i not "%PROCESSOR_ARCHITECTURE%"=="x86" goto :eof
if defined PROCESSOR_ARCHITEW6432 goto :eof
set "windows_32bit=yes"
goto :eof

:detect
rem Sets arch to x86 or x64 after the installed Excel, bits to 32 or 64 and
rem reason to what told; leaves arch empty when nothing does.
set "arch="
set "bits="
set "reason="
call :windows_is_32bit
if not defined windows_32bit goto detect_office
set "arch=x86"
set "bits=32"
set "reason=Windows is 32-bit"
goto :eof

:detect_office
rem Office 2010 and later write their bitness (x86 or x64) into the Bitness
rem value under Outlook, whether Outlook is installed or not; Click-to-Run
rem installs also into Platform. A 32-bit Office on 64-bit Windows may write
rem into the 32-bit view of the registry only.
for %%v in (16.0 15.0 14.0) do for %%r in (64 32) do if not defined arch call :office_value "HKLM\SOFTWARE\Microsoft\Office\%%v\Outlook" Bitness %%r
if not defined arch call :office_value "HKLM\SOFTWARE\Microsoft\Office\ClickToRun\Configuration" Platform 64
rem Else where EXCEL.EXE is: a 32-bit program lives under Program Files (x86).
for %%r in (64 32) do if not defined arch call :excel_location %%r
if "%arch%"=="x86" set "bits=32"
if "%arch%"=="x64" set "bits=64"
goto :eof

:office_value
rem %1 key, %2 value name, %3 registry view (32 or 64)
for /f "tokens=1,3" %%a in ('reg query "%~1" /v %2 /reg:%3 2^>nul') do (
  if /i "%%a"=="%2" if /i "%%b"=="x86" set "arch=x86"
  if /i "%%a"=="%2" if /i "%%b"=="x64" set "arch=x64"
)
if defined arch set "reason=Office's %2 value is %arch%"
goto :eof

:excel_location
rem %1 registry view (32 or 64). No find /i: Wine's find lacks it, and
rem Windows spells the folder "Program Files (x86)" alike in every language.
set "app_path=HKLM\SOFTWARE\Microsoft\Windows\CurrentVersion\App Paths\excel.exe"
reg query "%app_path%" /ve /reg:%1 2>nul | find "_SZ" >nul
if errorlevel 1 goto :eof
set "arch=x64"
set "reason=EXCEL.EXE is under Program Files"
reg query "%app_path%" /ve /reg:%1 2>nul | find "_SZ" | find "(x86)" >nul
if errorlevel 1 goto :eof
set "arch=x86"
set "reason=EXCEL.EXE is under Program Files (x86)"
goto :eof

:pick_regsvr32
rem regsvr32 of the DLL's bitness: on 64-bit Windows the 32-bit one is in
rem SysWOW64, and a 32-bit command prompt reaches the 64-bit one as Sysnative.
set "regsvr32=%SystemRoot%\System32\regsvr32.exe"
if /i "%arch%"=="x86" if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "regsvr32=%SystemRoot%\SysWOW64\regsvr32.exe"
if /i "%arch%"=="x64" if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "regsvr32=%SystemRoot%\Sysnative\regsvr32.exe"
goto :eof
