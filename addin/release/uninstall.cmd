@echo off
rem Removes what install.cmd installed for the current user; run it while
rem Excel is closed:
rem   uninstall.cmd       everything: the COM add-in (both builds), the XLL
rem                       and their start entries
rem   uninstall.cmd com   the COM add-in (both builds) and its start entry
rem   uninstall.cmd x86   the COM add-in's build for 32-bit Excel and its
rem                       start entry (uninstall.cmd x64: the 64-bit build)
rem   uninstall.cmd xll   the XLL's start entries
rem Only the start entries that open Quorvel Functions go (/A with its ProgID,
rem or a path ending in \Quorvel.xll); other add-ins' entries stay as they
rem are, under their numbers, even where that leaves a gap before them.
setlocal
set "here=%~dp0"
set "choice=%~1"
set "status=0"
set "removed="
if "%choice%"=="" goto everything
if /i "%choice%"=="com" goto com
if /i "%choice%"=="xll" goto xll
rem The build in the folder's spelling, which the registration holds.
if /i "%choice%"=="x86" set "choice=x86"& goto one
if /i "%choice%"=="x64" set "choice=x64"& goto one
echo Unknown choice "%choice%": x86 is for 32-bit Excel, x64 for 64-bit Excel,
echo com removes the COM add-in, xll the XLL.
exit /b 2

:everything
call :remove_com
call :remove_xll
goto finish

:com
call :remove_com
goto finish

:xll
call :remove_xll
goto finish

:one
call :unregister %choice%
call :remove_start_entries com
goto finish

:finish
rem install.cmd calls this to remove the other kind, which is mostly not there.
if not defined removed if not defined installing_quorvel echo Nothing of Quorvel Functions was installed for %USERNAME%.
exit /b %status%

:remove_com
call :unregister x86
rem 32-bit Windows runs no 64-bit DLL, so none can be registered there.
if /i "%PROCESSOR_ARCHITECTURE%"=="x86" if not defined PROCESSOR_ARCHITEW6432 goto remove_com_entries
call :unregister x64
:remove_com_entries
call :remove_start_entries com
goto :eof

:remove_xll
call :remove_start_entries xll
rem An XLL unticked in Excel's Add-ins dialog is listed under Add-in Manager,
rem by its path, instead.
for %%v in (16.0 15.0 14.0) do call :forget_unticked %%v
goto :eof

:forget_unticked
rem %1 Excel's version
set "manager=HKCU\Software\Microsoft\Office\%1\Excel\Add-in Manager"
reg query "%manager%" >nul 2>&1
if errorlevel 1 goto :eof
for %%a in (x86 x64) do call :forget_unticked_build %1 %%a
goto :eof

:forget_unticked_build
rem %1 Excel's version, %2 x86 or x64
set "xll=%here%%2\Quorvel.xll"
reg query "%manager%" /v "%xll%" >nul 2>&1
if errorlevel 1 goto :eof
reg delete "%manager%" /v "%xll%" /f >nul
echo Removed the unticked Quorvel.xll (%2) from Excel %1's Add-ins dialog.
set "removed=yes"
goto :eof

:unregister
rem %1 x86 or x64; a build that is not registered is removed all the same,
rem which clears what a registration cut short left behind.
set "arch=%1"
set "bits=32"
if /i "%arch%"=="x64" set "bits=64"
set "dll=%here%%arch%\Quorvel.dll"
if exist "%dll%" goto found
echo Cannot find "%dll%".
set "status=2"
goto :eof
:found
rem Registered when the class's server is this build (Wine keeps one class
rem key for both views, Windows one in each).
set "registered="
set "server=HKCU\Software\Classes\CLSID\{28D12D5E-22C6-412C-9DCB-D19DDCEC759F}\InprocServer32"
reg query "%server%" /ve /reg:%bits% 2>nul | find "\%arch%\Quorvel.dll" >nul
if not errorlevel 1 set "registered=yes"
call :pick_regsvr32
"%regsvr32%" /s /u /n /i:user "%dll%"
if errorlevel 1 goto failed
if not defined registered goto :eof
echo Quorvel Functions (%arch%, COM add-in) is removed for %USERNAME%.
set "removed=yes"
goto :eof
:failed
echo Removing the %arch% build failed (regsvr32 exit code %errorlevel%).
set "status=1"
goto :eof

:remove_start_entries
rem %1 com or xll: removes the start entries that open that kind, under
rem every Excel version install.cmd writes to.
set "kind=%1"
set "what=the COM add-in"
if "%kind%"=="xll" set "what=the XLL"
for %%v in (16.0 15.0 14.0) do call :remove_start_entries_of %%v
goto :eof

:remove_start_entries_of
rem %1 Excel's version
set "version=%1"
set "options=HKCU\Software\Microsoft\Office\%version%\Excel\Options"
for /f "tokens=1,2,*" %%a in ('reg query "%options%" 2^>nul') do (
  set "name=%%a"
  set "kind_of_value=%%b"
  set "data=%%c"
  call :examine_entry
)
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
goto %kind%_entry
:com_entry
if /i not "%plain%"=="/A Quorvel.QuorvelFunctions" goto :eof
goto remove_entry
:xll_entry
if /i not "%plain:~-12%"=="\Quorvel.xll" goto :eof
:remove_entry
reg delete "%options%" /v %name% /f >nul
if errorlevel 1 goto delete_failed
echo Excel %version% no longer opens %what% at start (its start entry %name% is removed).
set "removed=yes"
goto :eof
:delete_failed
echo Could not remove Excel %version%'s start entry %name%.
set "status=1"
goto :eof

:pick_regsvr32
rem regsvr32 of the DLL's bitness: on 64-bit Windows the 32-bit one is in
rem SysWOW64, and a 32-bit command prompt reaches the 64-bit one as Sysnative.
set "regsvr32=%SystemRoot%\System32\regsvr32.exe"
if /i "%arch%"=="x86" if exist "%SystemRoot%\SysWOW64\regsvr32.exe" set "regsvr32=%SystemRoot%\SysWOW64\regsvr32.exe"
if /i "%arch%"=="x64" if exist "%SystemRoot%\Sysnative\regsvr32.exe" set "regsvr32=%SystemRoot%\Sysnative\regsvr32.exe"
goto :eof
